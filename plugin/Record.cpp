// The registry record of an installed plug-in: writing it at the end of an install or service
// update, reading it back for an update or uninstall, the installed/version questions, and where an
// earlier install of the plug-in came from (zelpreviousplugins.ini).
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/KeptListFile.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kUninstallSection = L"UninstallProgram";
// GetTempPathW into a buffer of this many characters: a longer path does not fit and reads as "".
constexpr std::size_t kTempPathBuffer = 261;

std::uint32_t Dword(int value) { return static_cast<std::uint32_t>(value); }
std::uint32_t Dword(bool value) { return value ? 1u : 0u; }
int Int(std::uint32_t value) { return static_cast<int>(value); }
bool IsY(const std::wstring& value) { return zel::text::EqualsNoCase(value, L"Y"); }

// The writes of one key, remembering whether any failed (CinReg logs each failure).
class RecordWriter {
public:
  explicit RecordWriter(CinReg& key) : key_(key) {}
  void String(const std::wstring& name, const std::wstring& value) {
    if (key_.WriteString(name, value) != pf::err::kSuccess) complete_ = false;
  }
  void Dword(const std::wstring& name, std::uint32_t value) {
    if (key_.WriteDword(name, value) != pf::err::kSuccess) complete_ = false;
  }
  void Fail() { complete_ = false; }
  bool Complete() const { return complete_; }

private:
  CinReg& key_;
  bool complete_ = true;
};

} // namespace

bool zelPlugin::HasRecordKeyName() const {
  if (zel::plugin::IsSafeIdentifier(m_strId)) return true;
  Log(L"Plugin identifier %s is not a plain directory name; its registry record is not used", m_strId);
  return false;
}

bool zelPlugin::WriteRegistryRecord(const std::wstring& directory) {
  if (!HasRecordKeyName()) return false;
  // In one transaction a run that stops half way leaves the record as it was (an installed
  // version's whole, not one at "Installed" 0); where none can be had, the values go one by one.
  const pf::ErrorCode begun = pf::Sys().regBeginTransaction();
  const bool transaction = begun == pf::err::kSuccess;
  // A registry without transactions at all is no incident; any other refusal is.
  if (!transaction && begun != pf::err::kCallNotImplemented)
    Log(L"The registry record of plug-in %s is written value by value, rc=%d", m_strId, begun);
  bool written = WriteRecordValues(directory, transaction);
  if (transaction) {
    if (const pf::ErrorCode rc = pf::Sys().regEndTransaction(written); written && rc != pf::err::kSuccess) {
      Log(L"The registry record of plug-in %s could not be written, rc=%d", m_strId, rc);
      written = false;
    }
  }
  return written;
}

bool zelPlugin::WriteRecordValues(const std::wstring& directory, bool inTransaction) {
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_strId);
  // Until the last write says 1, the record is one whose writing did not finish.
  RecordWriter writer(record);
  writer.Dword(L"Installed", 0);
  writer.String(L"Name", m_strName);
  writer.String(L"Description", m_strDescription);
  writer.String(L"NameDLL", m_strNameDLL);
  writer.Dword(L"NameResID", Dword(m_nNameResID));
  writer.String(L"DescriptionDLL", m_strDescriptionDLL);
  writer.Dword(L"DescriptionResID", Dword(m_nDescriptionResID));
  LoadTranslatedTexts();
  writer.String(L"TranslatedName", m_strTranslatedName);
  writer.String(L"TranslatedDescription", m_strTranslatedDescription);
  const pf::LocalTime now = pf::Sys().localTime();
  writer.String(L"InstallDate", FormatRecordTime(now, L"%x"));
  writer.String(L"InstallTime", FormatRecordTime(now, L"%X"));
  writer.String(L"LumenMinRelease", m_strLumenMinRelease);
  writer.String(L"LumenMaxRelease", m_strLumenMaxRelease);
  writer.Dword(L"Operation", 0);
  writer.Dword(L"CurrentVersion", Dword(m_nVersion));
  writer.Dword(L"CurrentFixLevel", Dword(m_nFixLevel));
  writer.String(L"InstallPath", m_strInstallPath);
  writer.String(L"InstallSource", m_strSourceDir);
  writer.Dword(L"InUseCount", 1);
  writer.Dword(L"SupportLumen", Dword(m_nSupportLumen));
  writer.Dword(L"UsesJava", Dword(m_bUsesJava));
  writer.Dword(L"Visible", 1);
  writer.String(L"Halden_Vantix_Lumen", m_strLumenDeps);
  writer.String(L"Halden_Stratos", m_strStratosDeps);
  if (m_bUninstallProgram) {
    if (!WriteUninstallProgram(record, directory)) writer.Fail();
  } else if (!RemoveUninstallProgram(record)) {
    writer.Fail();
  }
  writer.Dword(L"EclipseHelp", Dword(m_bEclipseHelp));
  writer.String(L"EclipseDirName", m_strEclipseDirName);
  // A record with a value missing would send an update or an uninstall the wrong way.
  if (!writer.Complete()) {
    Log(L"The registry record of plug-in %s could not be written completely; %s", m_strId,
        inTransaction ? L"it stays as it was" : L"it stays marked as not installed");
    return false;
  }
  if (record.WriteDword(L"Installed", 1) != pf::err::kSuccess) return false;
  // Whole now; a mark that stays is harmless beside "Installed" 1.
  if (const pf::ErrorCode rc = record.DeleteValue(kUnfinishedValue); rc != pf::err::kSuccess && rc != pf::err::kFileNotFound)
    Log(L"The mark %s of the record of plug-in %s could not be deleted, rc=%d", kUnfinishedValue, m_strId, rc);
  return true;
}

// A version that declares no uninstall program must not leave an earlier version's to be run at
// its removal.
bool zelPlugin::RemoveUninstallProgram(CinReg& record) {
  const pf::ErrorCode rc = record.DeleteTree(L"Programs\\UninstallProgram");
  if (rc == pf::err::kSuccess || rc == pf::err::kFileNotFound) {
    // It holds nothing else; missing when there was none. Left behind empty, it only looks untidy.
    if (const pf::ErrorCode left = record.DeleteSubkey(L"Programs"); left != pf::err::kSuccess && left != pf::err::kFileNotFound)
      Log(L"Unable to delete the empty Programs key of the record of plug-in %s, rc=%d", m_strId, left);
    return true;
  }
  Log(L"Unable to delete the uninstall program of an earlier version of plug-in %s from its record, rc=%d", m_strId, rc);
  return false;
}

bool zelPlugin::WriteUninstallProgram(CinReg& record, const std::wstring& directory) {
  CinReg programs(L"Programs", pf::kKeyAllAccess, record.GetHandle());
  CinReg uninstall(kUninstallSection, pf::kKeyAllAccess, programs.GetHandle());
  RecordWriter writer(uninstall);
  const std::wstring setup = directory + L"\\SETUP.INI";
  std::wstring value;
  ReadIniValue(kUninstallSection, L"Program", value, setup);
  writer.String(L"Program", value);
  writer.String(L"Path", directory);
  ReadIniValue(kUninstallSection, L"CmdLine", value, setup);
  writer.String(L"CmdLine", value);
  // An absent Wait is stored as 0 here, although running the program treats it as "wait".
  ReadIniValue(kUninstallSection, L"Wait", value, setup);
  writer.Dword(L"Wait", Dword(IsY(value)));
  ReadIniValue(kUninstallSection, L"CheckReturnCode", value, setup);
  if (IsY(value)) {
    // A return code can only be checked after waiting for it.
    writer.Dword(L"CheckReturnCode", 1);
    writer.Dword(L"Wait", 1);
  } else {
    writer.Dword(L"CheckReturnCode", 0);
  }
  return writer.Complete();
}

bool zelPlugin::ReadRegistryRecord() {
  if (!HasRecordKeyName()) return false;
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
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
  CinReg programs(L"Programs", pf::kKeyRead, record.GetHandle());
  // A missing key is no trouble to log; opening below a key that is not open would be.
  if (programs.GetStatus() != 0) return;
  CinReg uninstall(kUninstallSection, pf::kKeyRead, programs.GetHandle());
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
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
  if (record.GetStatus() != 0) return false;
  record.ReadBool(L"Installed", m_bInstalled);
  return m_bInstalled;
}

bool zelPlugin::IsUnfinished() {
  if (!HasRecordKeyName()) return false;
  {
    CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
    if (record.GetStatus() != 0) return false;
    bool installed = false;
    record.ReadBool(L"Installed", installed);
    if (installed) return false;
    // This tool marks a record before it lays anything down or takes anything away.
    std::uint32_t unfinished = 0;
    if (record.ReadDword(kUnfinishedValue, unfinished) == pf::err::kSuccess && unfinished == 1) return true;
  }
  // Only this tool's installs write the list of counted files, and they write it before anything
  // is laid down: a record without one (an older tool's, or someone's edit) is left as it is.
  wchar_t probe[4] = {};
  const zel::plugin::KeptListFile kept(*this);
  return pf::Sys().getProfileSection(kept.CountedFilesSection().c_str(), probe, 4, kept.KeptListPath()) != 0;
}

bool zelPlugin::WriteUnfinishedRecord(const std::wstring& directory) {
  if (!HasRecordKeyName()) return false;
  {
    CinReg existing(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
    if (existing.GetStatus() == pf::err::kSuccess) return true;
  }
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_strId);
  RecordWriter writer(record);
  writer.Dword(kUnfinishedValue, 1);
  writer.Dword(L"Installed", 0);
  writer.String(L"InstallPath", directory);
  writer.String(L"InstallSource", m_strSourceDir);
  if (writer.Complete()) return true;
  Fail(L"Plug-in %s is not installed: the record that would let a removal find what it lays down cannot be written",
      m_strId);
  return false;
}

bool zelPlugin::IsNewerThanInstalled() {
  if (!HasRecordKeyName()) return false;
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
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
