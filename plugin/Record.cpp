// The registry record of an installed plug-in: writing it at the end of an install or service
// update, reading it back for an update or uninstall, the installed/version questions, and where an
// earlier install of the plug-in came from (zelpreviousplugins.ini).
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"

namespace pf = zel::platform;

namespace {

constexpr std::uint32_t kWriteAccess = 0xF003F;
constexpr std::uint32_t kReadAccess = 0x20019;
constexpr const wchar_t* kUninstallSection = L"UninstallProgram";
// GetTempPathW into a buffer of this many characters: a longer path does not fit and reads as "".
constexpr std::size_t kTempPathBuffer = 261;

std::uint32_t Dword(int value) { return static_cast<std::uint32_t>(value); }
std::uint32_t Dword(bool value) { return value ? 1u : 0u; }
int Int(std::uint32_t value) { return static_cast<int>(value); }
bool IsY(const std::wstring& value) { return zel::text::EqualsNoCase(value, L"Y"); }

} // namespace

bool zelPlugin::HasRecordKeyName() const {
  if (zel::plugin::IsSafeIdentifier(m_strId)) return true;
  Log(L"Plugin identifier %s is not a plain directory name; its registry record is not used", m_strId);
  return false;
}

void zelPlugin::WriteRegistryRecord(const std::wstring& directory) {
  if (!HasRecordKeyName()) return;
  CinReg record(pf::kHkeyLocalMachine, kWriteAccess, m_strId);
  // Until the last write says 1, the record is one whose writing did not finish.
  record.WriteDword(L"Installed", 0);
  record.WriteString(L"Name", m_strName);
  record.WriteString(L"Description", m_strDescription);
  record.WriteString(L"NameDLL", m_strNameDLL);
  record.WriteDword(L"NameResID", Dword(m_nNameResID));
  record.WriteString(L"DescriptionDLL", m_strDescriptionDLL);
  record.WriteDword(L"DescriptionResID", Dword(m_nDescriptionResID));
  LoadTranslatedTexts();
  record.WriteString(L"TranslatedName", m_strTranslatedName);
  record.WriteString(L"TranslatedDescription", m_strTranslatedDescription);
  const pf::LocalTime now = pf::Sys().localTime();
  record.WriteString(L"InstallDate", FormatRecordTime(now, L"%x"));
  record.WriteString(L"InstallTime", FormatRecordTime(now, L"%X"));
  record.WriteString(L"LumenMinRelease", m_strLumenMinRelease);
  record.WriteString(L"LumenMaxRelease", m_strLumenMaxRelease);
  record.WriteDword(L"Operation", 0);
  record.WriteDword(L"CurrentVersion", Dword(m_nVersion));
  record.WriteDword(L"CurrentFixLevel", Dword(m_nFixLevel));
  record.WriteString(L"InstallPath", m_strInstallPath);
  record.WriteString(L"InstallSource", m_strSourceDir);
  record.WriteDword(L"InUseCount", 1);
  record.WriteDword(L"SupportLumen", Dword(m_nSupportLumen));
  record.WriteDword(L"UsesJava", Dword(m_bUsesJava));
  record.WriteDword(L"Visible", 1);
  record.WriteString(L"Halden_Vantix_Lumen", m_strLumenDeps);
  record.WriteString(L"Halden_Stratos", m_strStratosDeps);
  if (m_bUninstallProgram) WriteUninstallProgram(record, directory);
  record.WriteDword(L"EclipseHelp", Dword(m_bEclipseHelp));
  record.WriteString(L"EclipseDirName", m_strEclipseDirName);
  record.WriteDword(L"Installed", 1);
}

void zelPlugin::WriteUninstallProgram(CinReg& record, const std::wstring& directory) {
  CinReg programs(L"Programs", kWriteAccess, record.GetHandle());
  CinReg uninstall(kUninstallSection, kWriteAccess, programs.GetHandle());
  const std::wstring setup = directory + L"\\SETUP.INI";
  std::wstring value;
  ReadIniValue(kUninstallSection, L"Program", value, setup);
  uninstall.WriteString(L"Program", value);
  uninstall.WriteString(L"Path", directory);
  ReadIniValue(kUninstallSection, L"CmdLine", value, setup);
  uninstall.WriteString(L"CmdLine", value);
  // An absent Wait is stored as 0 here, although running the program treats it as "wait".
  ReadIniValue(kUninstallSection, L"Wait", value, setup);
  uninstall.WriteDword(L"Wait", Dword(IsY(value)));
  ReadIniValue(kUninstallSection, L"CheckReturnCode", value, setup);
  if (IsY(value)) {
    // A return code can only be checked after waiting for it.
    uninstall.WriteDword(L"CheckReturnCode", 1);
    uninstall.WriteDword(L"Wait", 1);
  } else {
    uninstall.WriteDword(L"CheckReturnCode", 0);
  }
}

bool zelPlugin::ReadRegistryRecord() {
  if (!HasRecordKeyName()) return false;
  CinReg record(pf::kHkeyLocalMachine, kReadAccess, m_strId);
  if (record.GetStatus() != 0) return false;
  std::uint32_t dword = 0;
  record.ReadBool(L"Installed", m_bInstalled);
  m_strName = record.ReadString(L"Name");
  m_strDescription = record.ReadString(L"Description");
  m_strNameDLL = record.ReadString(L"NameDLL");
  record.ReadDword(L"NameResID", dword);
  m_nNameResID = Int(dword);
  m_strDescriptionDLL = record.ReadString(L"DescriptionDLL");
  record.ReadDword(L"DescriptionResID", dword);
  m_nDescriptionResID = Int(dword);
  m_strTranslatedName = record.ReadString(L"TranslatedName");
  m_strTranslatedDescription = record.ReadString(L"TranslatedDescription");
  m_strLumenMinRelease = record.ReadString(L"LumenMinRelease");
  m_strLumenMaxRelease = record.ReadString(L"LumenMaxRelease");
  record.ReadDword(L"Operation", dword);
  m_nOperation = Int(dword);
  record.ReadDword(L"CurrentVersion", dword);
  m_nVersion = Int(dword);
  record.ReadDword(L"CurrentFixLevel", dword);
  m_nFixLevel = Int(dword);
  m_strInstallPath = record.ReadString(L"InstallPath");
  m_strSourceDir = record.ReadString(L"InstallSource");
  record.ReadDword(L"InUseCount", dword);
  m_nInUseCount = Int(dword);
  record.ReadDword(L"SupportLumen", dword);
  m_nSupportLumen = Int(dword);
  record.ReadBool(L"UsesJava", m_bUsesJava);
  record.ReadBool(L"Visible", m_bVisible);
  m_strLumenDeps = record.ReadString(L"Halden_Vantix_Lumen");
  m_strStratosDeps = record.ReadString(L"Halden_Stratos");
  record.ReadBool(L"EclipseHelp", m_bEclipseHelp);
  m_strEclipseDirName = record.ReadString(L"EclipseDirName");
  ReadUninstallProgram(record);
  CheckRecordPaths();
  return true;
}

void zelPlugin::ReadUninstallProgram(CinReg& record) {
  m_strUninstallProgram.clear();
  m_strUninstallPath.clear();
  m_strUninstallCmdLine.clear();
  m_bUninstallWait = false;
  m_nUninstallCheckRC = 0;
  CinReg programs(L"Programs", kReadAccess, record.GetHandle());
  // A missing key is no trouble to log; opening below a key that is not open would be.
  if (programs.GetStatus() != 0) return;
  CinReg uninstall(kUninstallSection, kReadAccess, programs.GetHandle());
  m_strUninstallProgram = uninstall.ReadString(L"Program");
  m_strUninstallPath = uninstall.ReadString(L"Path");
  m_strUninstallCmdLine = uninstall.ReadString(L"CmdLine");
  uninstall.ReadBool(L"Wait", m_bUninstallWait);
  std::uint32_t checkRC = 0;
  uninstall.ReadDword(L"CheckReturnCode", checkRC);
  m_nUninstallCheckRC = Int(checkRC);
}

bool zelPlugin::IsInstalled() {
  if (!HasRecordKeyName()) return false;
  CinReg record(pf::kHkeyLocalMachine, kReadAccess, m_strId);
  if (record.GetStatus() != 0) return false;
  record.ReadBool(L"Installed", m_bInstalled);
  return m_bInstalled;
}

bool zelPlugin::IsNewerThanInstalled() {
  if (!HasRecordKeyName()) return false;
  CinReg record(pf::kHkeyLocalMachine, kReadAccess, m_strId);
  if (record.GetStatus() != 0) return false;
  std::uint32_t installed = 0;
  record.ReadDword(L"CurrentVersion", installed);
  return Dword(m_nVersion) > installed;
}

bool zelPlugin::ReadPreviousSource() {
  std::wstring temp = pf::Sys().tempPath();
  if (temp.size() >= kTempPathBuffer) temp.clear();
  const std::wstring file = temp + L"\\zelpreviousplugins.ini";
  const std::wstring kept = m_strSourceDir;
  if (ReadIniValue(m_strId, L"InstallSource", m_strSourceDir, file) != 0) return true;
  Log(L"No previous plugins found in %s", file);
  m_strSourceDir = kept;
  return false;
}
