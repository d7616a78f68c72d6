// The registry record of an installed plug-in: writing it at the end of an install or service
// update, reading it back for an update or uninstall, the installed/version questions, and where an
// earlier install of the plug-in came from (zelpreviousplugins.ini).
#include <optional>
#include <variant>
#include <vector>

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

// What the write does before a value, in the order the record has always been written.
enum class RecordStep {
  kNone,
  kTranslatedTexts, // loads the texts of the name library
  kInstallTimes,    // writes the date and time of this install
  kUninstallProgram // writes the uninstall program's subkey (or removes an earlier version's)
};

} // namespace

bool zelPlugin::HasRecordKeyName() const {
  if (m_id) return true;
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

struct zelPlugin::RecordValue {
  const wchar_t* name;
  std::variant<std::wstring*, int*, bool*> field;
  // The value the write always gives, whatever the field holds; the read still fills the field.
  std::optional<std::uint32_t> written = std::nullopt;
  RecordStep before = RecordStep::kNone;
};

std::vector<zelPlugin::RecordValue> zelPlugin::RecordValues() {
  return {
      {L"Name", &m_strName},
      {L"Description", &m_strDescription},
      {L"NameDLL", &m_strNameDLL},
      {L"NameResID", &m_nNameResID},
      {L"DescriptionDLL", &m_strDescriptionDLL},
      {L"DescriptionResID", &m_nDescriptionResID},
      {L"TranslatedName", &m_strTranslatedName, std::nullopt, RecordStep::kTranslatedTexts},
      {L"TranslatedDescription", &m_strTranslatedDescription},
      {L"LumenMinRelease", &m_strLumenMinRelease, std::nullopt, RecordStep::kInstallTimes},
      {L"LumenMaxRelease", &m_strLumenMaxRelease},
      {L"Operation", &m_nOperation, 0u},
      {L"CurrentVersion", &m_nVersion},
      {L"CurrentFixLevel", &m_nFixLevel},
      {L"InstallPath", &m_strInstallPath},
      {L"InstallSource", &m_strSourceDir},
      {L"InUseCount", &m_nInUseCount, 1u},
      {L"SupportLumen", &m_nSupportLumen},
      {L"UsesJava", &m_bUsesJava},
      {L"Visible", &m_bVisible, 1u},
      {L"Halden_Vantix_Lumen", &m_strLumenDeps},
      {L"Halden_Stratos", &m_strStratosDeps},
      {L"EclipseHelp", &m_bEclipseHelp, std::nullopt, RecordStep::kUninstallProgram},
      {L"EclipseDirName", &m_strEclipseDirName},
  };
}

bool zelPlugin::WriteRecordValues(const std::wstring& directory, bool inTransaction) {
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_strId);
  // Until the last write says 1, the record is one whose writing did not finish.
  RecordWriter writer(record);
  writer.Dword(L"Installed", 0);
  for (const RecordValue& value : RecordValues()) {
    switch (value.before) {
    case RecordStep::kNone: break;
    case RecordStep::kTranslatedTexts: LoadTranslatedTexts(); break;
    case RecordStep::kInstallTimes: {
      const pf::LocalTime now = pf::Sys().localTime();
      writer.String(L"InstallDate", FormatRecordTime(now, L"%x"));
      writer.String(L"InstallTime", FormatRecordTime(now, L"%X"));
      break;
    }
    case RecordStep::kUninstallProgram:
      if (m_bUninstallProgram) {
        if (!WriteUninstallProgram(record, directory)) writer.Fail();
      } else if (!RemoveUninstallProgram(record)) {
        writer.Fail();
      }
      break;
    }
    if (value.written) {
      writer.Dword(value.name, *value.written);
    } else if (const auto* text = std::get_if<std::wstring*>(&value.field)) {
      writer.String(value.name, **text);
    } else if (const auto* number = std::get_if<int*>(&value.field)) {
      writer.Dword(value.name, Dword(**number));
    } else {
      writer.Dword(value.name, Dword(*std::get<bool*>(value.field)));
    }
  }
  // A record with a value missing would send an update or an uninstall the wrong way.
  if (!writer.Complete()) {
    Log(L"The registry record of plug-in %s could not be written completely; %s", m_strId,
        inTransaction ? L"it stays as it was" : L"it stays marked as not installed");
    return false;
  }
  if (record.WriteDword(L"Installed", 1) != pf::err::kSuccess) return false;
  // Whole now; a mark that stays is harmless beside "Installed" 1.
  if (const pf::ErrorCode rc = record.DeleteValue(kUnfinishedValue);
      rc != pf::err::kSuccess && rc != pf::err::kFileNotFound)
    Log(L"The mark %s of the record of plug-in %s could not be deleted, rc=%d", kUnfinishedValue, m_strId,
        rc);
  return true;
}

// A version that declares no uninstall program must not leave an earlier version's to be run at
// its removal.
bool zelPlugin::RemoveUninstallProgram(CinReg& record) {
  const pf::ErrorCode rc = record.DeleteTree(L"Programs\\UninstallProgram");
  if (rc == pf::err::kSuccess || rc == pf::err::kFileNotFound) {
    // It holds nothing else; missing when there was none. Left behind empty, it only looks untidy.
    if (const pf::ErrorCode left = record.DeleteSubkey(L"Programs");
        left != pf::err::kSuccess && left != pf::err::kFileNotFound)
      Log(L"Unable to delete the empty Programs key of the record of plug-in %s, rc=%d", m_strId, left);
    return true;
  }
  Log(L"Unable to delete the uninstall program of an earlier version of plug-in %s from its record, rc=%d",
      m_strId, rc);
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
  record.ReadBool(L"Installed", m_bInstalled);
  // One DWORD for every read, as the record has always been read.
  std::uint32_t dword = 0;
  for (const RecordValue& value : RecordValues()) {
    if (auto* text = std::get_if<std::wstring*>(&value.field)) {
      **text = record.ReadString(value.name);
    } else if (auto* number = std::get_if<int*>(&value.field)) {
      record.ReadDword(value.name, dword);
      **number = Int(dword);
    } else {
      record.ReadBool(value.name, *std::get<bool*>(value.field));
    }
  }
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
  // In one transaction: a run stopped half way leaves no record rather than one without its path.
  pf::ErrorCode commitError = pf::err::kSuccess;
  if (InOneRegistryTransaction(
          *this, L"The unfinished record of plug-in " + m_strId,
          [&] {
            CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_strId);
            RecordWriter writer(record);
            writer.Dword(kUnfinishedValue, 1);
            writer.Dword(L"Installed", 0);
            writer.String(L"InstallPath", directory);
            writer.String(L"InstallSource", m_strSourceDir);
            return writer.Complete();
          },
          commitError))
    return true;
  Fail(L"Plug-in %s is not installed: the record that would let a removal find what it lays down cannot be "
       L"written",
       m_strId);
  if (commitError != pf::err::kSuccess) Log(L"The registry refused the record's commit, rc=%d", commitError);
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
