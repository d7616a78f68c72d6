#pragma once
// zelPlugin: one plug-in as the tool knows it. The fields say what the plug-in's SETUP.INI says,
// what the registry says about an installed copy, and what this run did to it. ReadSetupIni fills
// the descriptor fields, decides whether the plug-in suits this client and mirrors what it read into
// the run's catalogue Plugin.ini; IsBlocked tells the operations whether it may be offered.
//
// The operations live in one file per concern: Descriptor.cpp (ReadSetupIni, IsBlocked),
// DescriptorReader.cpp (the read ReadSetupIni does, a type of its own that calls the files below
// and is called by none of them), ProfileValues.cpp (ReadIniValue, the catalogue writes,
// AcceptEntry), DescriptorChecks.cpp (the SETUP.INI files that are not read), Dependencies.cpp /
// DependencyReport.cpp (CheckDependencies, WriteDependencyLine), Languages.cpp (DetectLanguages), FileSets.cpp (ReadLanguageFiles, ReadFileSets,
// GetRequiredSpace), WholeSource.cpp (IsSourceWhole, the check before an install or update), Programs.cpp (ReadProgramSection), ProgramRun.cpp (RunProgram, ExecuteAndWait),
// Record.cpp / RecordTexts.cpp / RecordChecks.cpp (the registry record of the installed plug-in),
// Uninstall.cpp (Uninstall, DeleteTreeFiles), EclipseFiles.cpp (the list of what the Eclipse help
// unpacked). Types of their own, each in its file pair, do the rest: HelpInstall (the help
// files and the Eclipse help), KeptListFile (the list of what the plug-in owns), SharedUses (the
// uses of shared files it counts), OwnedRetirement (taking away what it no longer owns).
//
// Typical use (source scan and operation driver):
//   auto* plugin = new zelPlugin(L"VENDOR.TOOL", L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\VENDOR.TOOL");
//   plugin->ReadSetupIni();
//   if (!plugin->IsBlocked()) offer(plugin);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "plugin/Catalogue.h"
#include "plugin/Outcome.h"
#include "plugin/PluginId.h"
#include "support/Clogger.h"

class CinReg;

namespace zel::plugin {
class DescriptorReader;
struct DependencyRow;
class HelpInstall;
struct KeptList;
class KeptListFile;
class OwnedRetirement;
struct OwnedRegistry;
class SharedUses;
} // namespace zel::plugin
class ShellProcess;
namespace zel::platform {
struct LocalTime;
}

class zelPlugin : public Clogger {
  // The worker types of the install, the kept list and the uses of shared files read and write
  // the plug-in's fields; they call the façade's helpers, never the other way round.
  friend class zel::plugin::HelpInstall;
  friend class zel::plugin::KeptListFile;
  friend class zel::plugin::OwnedRetirement;
  friend class zel::plugin::SharedUses;

public:
  // One language of a plug-in: a language directory of its source ("MRI..." with an MRISETUP.INI)
  // that this client can use.
  class zelPlugInMRI {
  public:
    zelPlugInMRI() = default;
    zelPlugInMRI(const std::wstring& dirName, std::int32_t version, std::int32_t size)
        : m_strDirName(dirName), m_nVersion(version), m_nSize(size) {}

    // The directory name as found on disk.
    const std::wstring& GetDirName() const { return m_strDirName; }
    // "Version" of its MRISETUP.INI (equal to the plug-in's version).
    std::int32_t GetVersion() const { return m_nVersion; }
    // Declared space of its files: "MRISize" + 512.
    std::int32_t GetSize() const { return m_nSize; }

  private:
    std::wstring m_strDirName;
    std::int32_t m_nVersion = 0;
    std::int32_t m_nSize = 0;
  };

  // The release level of this client; a plug-in's release range must include it.
  static constexpr const wchar_t* kClientRelease = L"V7R1M0";
  // Bytes added to every declared size ("Size", "MRISize") for what a declaration leaves out.
  static constexpr std::uint32_t kSizeAllowance = 512;

  // A SETUP.INI larger than this is not read: no descriptor needs that much, and the reader would
  // hold all of it.
  static constexpr std::uint64_t kMaxDescriptorBytes = 16u * 1024u * 1024u;
  // Resource strings of the dependency.txt reasons for a SETUP.INI the tool refuses to read
  // ("%s": the identifier); each has an English fallback for an older resource library.
  static constexpr std::uint32_t kDescriptorIsDirectory = 4113;
  static constexpr std::uint32_t kDescriptorUnreadable = 4114;
  static constexpr std::uint32_t kDescriptorTooLarge = 4115;
  // The Version or [Service] FixLevel is negative or not a number (see ParseLevel).
  static constexpr std::uint32_t kDescriptorBadLevel = 4116;
  // The registry could not be read to check the dependencies (GetDependencyCheckError).
  static constexpr std::uint32_t kDependenciesUnchecked = 4117;

  // `id`: the plug-in's identifier (its directory name in the source); `sourceDir`: the full path
  // of that directory without a trailing backslash.
  zelPlugin(const std::wstring& id, const std::wstring& sourceDir);
  zelPlugin(const zelPlugin&) = delete;
  zelPlugin& operator=(const zelPlugin&) = delete;

  // --- descriptor (Descriptor.cpp, DescriptorReader.cpp; ReadIniValue in ProfileValues.cpp) ---
  // Reads one private-profile value (empty default, 260-character buffer: a longer value is cut
  // to 259 characters, and a NUL inside it ends it). Returns the number of characters read; 0
  // when the key or section is missing or the value is empty. A file that exists but cannot be
  // read (any error but a missing file, key or section) is logged, reads as empty, and is
  // remembered: an install or service update after it does not record the plug-in.
  int ReadIniValue(const std::wstring& section, const std::wstring& key, std::wstring& result,
                   const std::wstring& file) const;
  // Fills the object from m_strSourceDir\SETUP.INI (read through a temporary copy
  // SETUPTMP.INI in the install path) and mirrors what it read into g_strInstallPath\Plugin.ini.
  void ReadSetupIni();
  // The release range, a dependency (or a registry that could not be read to check them), the
  // languages, an unusable identifier or a SETUP.INI that cannot be read or gives an unusable
  // Version or FixLevel exclude the plug-in.
  bool IsBlocked() const;
  // A Version or FixLevel as the record keeps it: decimal digits only, at most 2147483647 (the
  // record compares them as unsigned numbers, so "-3" would stand above every later version).
  // False for anything else: empty, a sign, blanks, other characters, or a larger number.
  static bool ParseLevel(const std::wstring& value, int& number);

  // --- dependencies (Dependencies.cpp, DependencyReport.cpp) ---
  // Reads the two dependency lists back from section m_strId of `catalogue`, checks every part in
  // the registry and reports each missing one in dependency.txt; sets m_bDependencyUnmet. A
  // registry that cannot be read stops the check: logged with its error, reported in
  // dependency.txt as such (4117), and kept in GetDependencyCheckError; it blocks the plug-in.
  void CheckDependencies(const std::wstring& catalogue);
  // The registry error that kept the last dependency check from an answer; 0 when it had one.
  std::uint32_t GetDependencyCheckError() const { return m_dwDependencyCheckError; }
  // Appends "\r\n" to `text` and the result to g_strInstallPath\dependency.txt (UTF-16LE; a new
  // file starts with FF FE 0D 00 0A 00). False when the file can be neither opened nor created.
  bool WriteDependencyLine(std::wstring& text) const;

  // --- languages (Languages.cpp) ---
  // Appends the usable languages of the source to m_MRIList; true when it appended one.
  // Sets m_bLanguageProblem (ReadLanguageFiles clears it).
  bool DetectLanguages();

  // --- file sets and space (FileSets.cpp) ---
  // Language sets ("MRI Files", "Help Files", "Java <dir>") of every usable language into the
  // catalogue, with their sizes; reports a plug-in without a usable language.
  void ReadLanguageFiles(const std::wstring& descriptor, const std::wstring& catalogue);
  // The five file sets (their "Service " variants when `service`) into the catalogue, with the
  // declared and measured size. True when the measured size was larger and was written.
  bool ReadFileSets(const std::wstring& descriptor, const std::wstring& fileDir,
                    const std::wstring& catalogue, bool service);
  // m_dwMRISize + m_dwFilesSize.
  std::uint32_t GetRequiredSpace() const;

  // --- program sections (Programs.cpp) ---
  // Records in the catalogue that `section` of `descriptor` names a program to run.
  void ReadProgramSection(const std::wstring& descriptor, const std::wstring& section,
                          const std::wstring& catalogue);

  // --- running programs (ProgramRun.cpp) ---
  // The longest command line ExecuteAndWait passes on (its buffer holds one character more for the
  // terminating NUL); a longer one is refused, never cut.
  static constexpr std::size_t kMaxCommandLine = 1023;
  // Runs the program of `section` of `descriptor` when section m_strId of `catalogue` records one
  // ("Y"). Its directory is m_strSourceDir before an install or upgrade and m_strInstallPath after
  // one and at uninstall. True when there was nothing to run, or when the program started (and,
  // with "CheckReturnCode" "Y", ended with exit code 0); false when the section asks for
  // "CheckReturnCode" "Y" and the program was refused, could not be started or ended with another
  // exit code, and when a waited-for program outlived g_dwProgramTimeLimit (it is ended).
  // A program the section says not to wait for is left running in `unwaited` when one is given.
  bool RunProgram(const std::wstring& catalogue, const std::wstring& descriptor, const std::wstring& section,
                  ShellProcess* unwaited = nullptr);
  // Starts `commandLine` (the program is its first token) in `workingDirectory` and waits for it
  // (up to g_dwProgramTimeLimit, after which it is ended: the wait failed): 0 when it ran and ended, 3 when it could not be started (or the command
  // line is longer than kMaxCommandLine or holds a NUL), 4 when the wait failed.
  int ExecuteAndWait(const std::wstring& commandLine, const std::wstring& workingDirectory) const;
  // The same, also giving the program's exit code (0 unless it ran and ended): 0 when it ran and
  // ended with `exitCode`, 3 and 4 as above, 5 when it ended but its exit code cannot be read.
  int ExecuteAndWait(const std::wstring& commandLine, const std::wstring& workingDirectory,
                     std::uint32_t& exitCode) const;
  // The plug-in's install directory; the install sets it when it makes the directory, the record
  // read from the registry when it finds one.
  void SetInstallPath(const std::wstring& installPath) { m_strInstallPath = installPath; }

  // --- accessors ---
  bool WasInstalled() const { return m_bInstalledNow; }
  bool WasUninstalled() const { return m_bUninstalledNow; }
  bool WasUpdated() const { return m_bUpdatedNow; }
  // How the last Install, Uninstall or ServiceUpdate of this object ended, with its reasons.
  const zel::plugin::Outcome& GetOutcome() const { return m_outcome; }

  const std::wstring& GetId() const { return m_strId; }
  const std::wstring& GetSourceDir() const { return m_strSourceDir; }
  const std::wstring& GetVendorID() const { return m_strVendorID; }
  const std::wstring& GetLumenMinRelease() const { return m_strLumenMinRelease; }
  const std::wstring& GetLumenMaxRelease() const { return m_strLumenMaxRelease; }
  const std::wstring& GetDescription() const { return m_strDescription; }
  const std::list<zelPlugInMRI>& GetMRIList() const { return m_MRIList; }
  std::size_t GetMRICount() const { return m_MRIList.size(); }
  // The language at `index` (0 .. count-1); null outside that range.
  const zelPlugInMRI* GetMRIEntry(int index) const;
  const std::wstring& GetLumenDeps() const { return m_strLumenDeps; }
  const std::wstring& GetStratosDeps() const { return m_strStratosDeps; }
  const std::wstring& GetName() const { return m_strName; }
  const std::wstring& GetNameDLL() const { return m_strNameDLL; }
  const std::wstring& GetDescriptionDLL() const { return m_strDescriptionDLL; }
  const std::wstring& GetTranslatedName() const { return m_strTranslatedName; }
  const std::wstring& GetTranslatedDescription() const { return m_strTranslatedDescription; }
  const std::wstring& GetInstallPath() const { return m_strInstallPath; }
  const std::wstring& GetUninstallProgram() const { return m_strUninstallProgram; }
  const std::wstring& GetUninstallCmdLine() const { return m_strUninstallCmdLine; }
  const std::wstring& GetUninstallPath() const { return m_strUninstallPath; }
  const std::wstring& GetEclipseDirName() const { return m_strEclipseDirName; }
  const std::wstring& GetEclipseZipFile() const { return m_strEclipseZipFile; }
  int GetVersion() const { return m_nVersion; }
  int GetFixLevel() const { return m_nFixLevel; }
  int GetNameResID() const { return m_nNameResID; }
  int GetDescriptionResID() const { return m_nDescriptionResID; }
  int GetSupportLumen() const { return m_nSupportLumen; }
  int GetOperation() const { return m_nOperation; }
  int GetInUseCount() const { return m_nInUseCount; }
  int GetUninstallCheckRC() const { return m_nUninstallCheckRC; }
  std::uint32_t GetMRISize() const { return m_dwMRISize; }
  std::uint32_t GetFilesSize() const { return m_dwFilesSize; }
  bool UsesJava() const { return m_bUsesJava; }
  bool HasDependencies() const { return m_bHasDependencies; }
  bool HasReleaseMismatch() const { return m_bReleaseMismatch; }
  bool HasEclipseHelp() const { return m_bEclipseHelp; }
  bool HasDependencyUnmet() const { return m_bDependencyUnmet; }
  bool HasLanguageProblem() const { return m_bLanguageProblem; }
  bool HasPreInstallProgram() const { return m_bPreInstallProgram; }
  bool HasPostInstallProgram() const { return m_bPostInstallProgram; }
  bool HasUninstallProgram() const { return m_bUninstallProgram; }
  bool HasPreUpgradeProgram() const { return m_bPreUpgradeProgram; }
  bool HasPostUpgradeProgram() const { return m_bPostUpgradeProgram; }
  bool IsVisible() const { return m_bVisible; }
  bool GetUninstallWait() const { return m_bUninstallWait; }
  bool HasUnsafeIdentifier() const { return m_bUnsafeIdentifier; }
  bool HasRefusedDescriptor() const { return m_bDescriptorRefused; }

private:
  // --- the outcome of the action under way (GetOutcome) ---
  void BeginOutcome(zel::plugin::Action action) const {
    m_outcome = {action, zel::plugin::Ending::kAlreadySo, {}};
  }
  // Logs a failure of the action under way and keeps the line as one of its reasons.
  template <class... Args>
  void Fail(zel::support::FormatString<Args...> format, const Args&... args) const {
    std::wstring line = zel::support::Format(format, args...);
    Log(L"%s", line);
    m_outcome.reasons.push_back(std::move(line));
  }
  // Runs `steps` (returning an Ending) as `action`, recording how it ended; true when it was done.
  template <class Steps>
  bool TakeAction(zel::plugin::Action action, Steps steps) {
    BeginOutcome(action);
    const zel::plugin::Ending ending = steps();
    EndOutcome(ending);
    return ending == zel::plugin::Ending::kDone;
  }
  // Ends the action; an ending that is not good and has no reason of its own points at the log.
  void EndOutcome(zel::plugin::Ending ending) const {
    m_outcome.ending = ending;
    if (!m_outcome.EndedWell() && m_outcome.reasons.empty())
      m_outcome.reasons.push_back(L"see the lines above in the log");
  }

  // --- reading SETUP.INI: DescriptorReader fills the fields; what it and the parts it calls share
  // is in ProfileValues.cpp ---
  friend class zel::plugin::DescriptorReader;
  // Empties section m_strId of `catalogue` (when it has one) before the plug-in is read again.
  void ClearCatalogueSection(const std::wstring& catalogue) const;
  // Writes the run's catalogue to its file (a point where another program may look at it); a file
  // that cannot be written is logged and keeps the plug-in from being recorded, as a catalogue
  // line that cannot be written does.
  bool ShowCatalogue(zel::plugin::Catalogue::Then then) const;
  // Writes `key` = `value` into section m_strId of `catalogue`.
  bool Mirror(const std::wstring& catalogue, const std::wstring& key, const std::wstring& value) const;
  // Reads a name that later becomes part of a path below a plug-in directory; a value that
  // AcceptEntry refuses is read as empty.
  int ReadContainedName(const std::wstring& section, const std::wstring& key, std::wstring& result,
                        const std::wstring& file) const;
  // Logs a SETUP.INI entry that would lead out of its directory.
  void LogUnsafeEntry(const std::wstring& entry) const;

  // --- SETUP.INI refusals (DescriptorChecks.cpp) ---
  // Before the copy: a SETUP.INI that is a directory or larger than kMaxDescriptorBytes is logged,
  // reported and refused. True when it was refused.
  bool RefuseUnusableDescriptor(const std::wstring& setup);
  // After a failed copy: a SETUP.INI that exists but cannot be opened (no access, not a regular
  // file) is logged, reported and refused; a missing one is left to the read. True when refused.
  bool RefuseUnreadableDescriptor(const std::wstring& setup);
  // Reads the Version and the [Service] FixLevel into m_nVersion and m_nFixLevel (0 when absent or
  // refused); one that ParseLevel refuses is logged and reported and blocks the plug-in. False
  // when refused.
  bool ReadLevels(const std::wstring& r);
  // Blocks the plug-in and writes the dependency.txt reason `textId`.
  void RefuseDescriptor(std::uint32_t textId);

  // --- dependency checks (Dependencies.cpp) ---
  void CheckStratosDeps(const std::wstring& list);
  void CheckLumenDeps(const std::wstring& list);
  void CheckComponent(int value, const zel::plugin::DependencyRow& row);
  void CheckFeatureNumber(const zel::plugin::DependencyRow& row);
  void CheckRow(const zel::plugin::DependencyRow& row);
  // Checks the part with `registryName`; reports it with `displayText` when it is missing.
  void CheckPart(const std::wstring& registryName, const std::wstring& displayText);

  // --- dependency.txt lines (DependencyReport.cpp) ---
  // The heading lines for this plug-in (once), then "\t" + displayText; sets m_bDependencyUnmet.
  void ReportMissingPart(const std::wstring& displayText);
  void ReportReleaseRefusal() const;
  void ReportLanguageRefusal() const;
  // One line: 4036 followed by string `textId` (or its English fallback) with the identifier.
  void ReportDescriptorRefusal(std::uint32_t textId) const;
  // m_strId as the report writes it: on one line whatever the vendor named the directory.
  std::wstring ReportedId() const;

  // --- languages (Languages.cpp) ---
  // Examines one "MRI*" match; true when it was appended to m_MRIList.
  bool ExamineLanguage(const std::wstring& dirName);

  // --- file sets (FileSets.cpp) ---
  // Whether a SETUP.INI entry that names a file below a plug-in directory may be used and listed
  // in the catalogue; a refused one is logged (zel::plugin::CheckFileEntry says which are).
  bool AcceptEntry(const std::wstring& entry) const;
  // An entry of a file set as its SETUP.INI numbers it.
  struct SetEntry {
    int number;
    std::wstring entry;
  };
  // The entries 1, 2, ... of `section` up to the first missing number that the file-entry rules
  // accept. A refused one is logged and kept in m_refusedEntries; entries the numbering leaves
  // unread are logged (LogUnreadEntries).
  std::vector<SetEntry> ReadSetEntries(const std::wstring& descriptor, const std::wstring& section);
  // Judges entry `number` of `section` (or the name its file has on disk) by the file-entry rules.
  bool AcceptSetEntry(const std::wstring& section, int number, const std::wstring& entry);
  // Logs each key of `section` with a value that a read stopping before `stop` did not reach
  // ("3=" after a missing "2=", "01=").
  void LogUnreadEntries(const std::wstring& descriptor, const std::wstring& section, int stop) const;
  // Each lists `entries` in the catalogue as 1, 2, ... and returns the total size of the files found.
  std::uint32_t ReadLanguageSet(const std::wstring& catalogue, const std::wstring& section,
                                const std::vector<SetEntry>& entries, const std::wstring& dir);
  std::uint32_t ReadJavaSet(const std::wstring& descriptor, const std::wstring& catalogue,
                            const std::wstring& language);
  std::uint32_t ReadFileSet(const std::wstring& descriptor, const std::wstring& catalogue,
                            const std::wstring& section, const std::wstring& fileDir);

  // --- a source that holds the whole plug-in (WholeSource.cpp) ---
  // Whether everything an install (`service` false) or a service update (true) lays down can be
  // laid down from the source: no entry of its sets was refused as the descriptor was read, every
  // entry the catalogue lists passes the file-entry rules again, and its file is in the source (a
  // file, not a directory). Every entry that fails is logged; nothing is laid down before this.
  bool IsSourceWhole(const std::wstring& catalogue, bool service) const;
  // The check of the entries `section` of the catalogue lists, each a file of every one of
  // `directories` (the languages share their MRI and help lists).
  bool IsListedSetInSource(const std::wstring& catalogue, const std::wstring& section,
                           const std::vector<std::wstring>& directories) const;
  bool AreLanguageSetsInSource(const std::wstring& catalogue) const;
  bool IsInSource(const std::wstring& path, const std::wstring& section) const;

  // --- program sections (Programs.cpp) ---
  // Sets the flag of one of the five known sections and logs that it was found.
  void MarkProgramSection(const std::wstring& section, const std::wstring& descriptor);

  // --- running programs (ProgramRun.cpp) ---
  // The directory the program of `section` lies in (empty for a section of none of the five kinds).
  const std::wstring& ProgramDirectory(const std::wstring& section) const;
  // Whether the program that ended in `process` (waited for) may count as successful; logs its
  // exit code when it is known.
  bool AcceptExitCode(const ShellProcess& process, const std::wstring& path, bool check) const;
  // Starts the program at `path` (waiting for it when asked) and logs the outcome; false only when
  // `check` is set and the start failed or the waited-for program ended with an error. A program
  // not waited for is started in `unwaited` when one is given, so that the caller can wait later.
  bool StartProgram(const std::wstring& path, const std::wstring& cmdLine, bool waitForEnd, bool check,
                    ShellProcess* unwaited = nullptr) const;

  // ==== registry record of the installed plug-in (Record.cpp, RecordTexts.cpp, RecordChecks.cpp) ====
  // One key per installed plug-in, HKLM\<CinReg::kPluginRoot>\<m_strId>: what the install laid
  // down, read back by the update and the uninstall and asked by the operations.
  //   plugin->WriteRegistryRecord(plugin->GetInstallPath());   // end of an install
  //   if (plugin->ReadRegistryRecord()) uninstall(plugin);      // a plug-in not in the source
public:
  // Writes the whole record in one registry transaction; "Installed" is 0 while it is written and 1
  // once it is complete. `directory` is the plug-in's install directory, which holds the copy of
  // its SETUP.INI. A write that fails is logged, the record goes back to what it was, and the result
  // is false; where no transaction can be had, the failed value stays missing and "Installed" 0.
  bool WriteRegistryRecord(const std::wstring& directory);
  bool WriteRecordValues(const std::wstring& directory, bool inTransaction);
  // Reads the record (and its Programs\UninstallProgram subkey) into the object. False when the
  // plug-in's key cannot be opened for reading; missing values read as empty and 0. The values
  // that become paths are checked (CheckRecordPaths).
  bool ReadRegistryRecord();
  // Reads "Installed" into m_bInstalled and returns it; false when there is no key.
  bool IsInstalled();
  // Whether m_nVersion is above the record's "CurrentVersion" (unsigned; missing counts as 0);
  // false when there is no key.
  bool IsNewerThanInstalled();
  // Reads the plug-in's "InstallSource" from zelpreviousplugins.ini in the temporary directory
  // into m_strSourceDir; when there is none it logs and leaves m_strSourceDir as it was.
  bool ReadPreviousSource();
  // Whether the plug-in has a record at "Installed" 0 that this tool marked (kUnfinishedValue 1, or
  // a kept list with its counted files): an install or removal that did not finish. The next
  // install completes it, the next removal finishes it.
  bool IsUnfinished();
  // The record's DWORD that an install sets before it lays anything down and a removal before it
  // takes anything away; the record's writing deletes it once "Installed" is 1.
  static constexpr const wchar_t* kUnfinishedValue = L"Unfinished";
  // Whether the record's "Installed" was non-zero when it was last read.
  bool WasRecordedInstalled() const { return m_bInstalled; }

private:
  // The identifier names the record's key: one that could reach another key is logged and used
  // for nothing.
  bool HasRecordKeyName() const;
  // One value of the record: its name, the field it is read into and written from, and what the
  // write does besides (Record.cpp).
  struct RecordValue;
  // The record's values in the order they are written and read, bound to this object's fields: the
  // one table the read and the write share, so that neither can leave out a value of the other.
  std::vector<RecordValue> RecordValues();
  // False when a value could not be written.
  bool WriteUninstallProgram(CinReg& record, const std::wstring& directory);
  // Before a first install lays anything down: a record at "Installed" 0 that names the plug-in
  // directory, so that a removal finds what an install that stops half way laid down. A record
  // that is there already is left as it is. False (logged) when it cannot be written.
  bool WriteUnfinishedRecord(const std::wstring& directory);
  bool RemoveUninstallProgram(CinReg& record);
  void ReadUninstallProgram(CinReg& record);
  // The client's language: "National Language Version" of the user, else the client's
  // "SourceInstallMRI".
  static std::wstring ClientLanguage();
  // g_strInstallPath[\<language>]\<m_strId>\<m_strNameDLL>.
  std::wstring NameLibraryPath() const;
  // Loads m_strTranslatedName and m_strTranslatedDescription from the name library.
  void LoadTranslatedTexts();
  // `time` formatted with a strftime `format` of the "C" locale, cut to nothing when it would not
  // fit 128 characters.
  static std::wstring FormatRecordTime(const zel::platform::LocalTime& time, const wchar_t* format);
  // The plug-in directory the install lays down: g_strInstallPath\Plugins\<m_strId>.
  std::wstring ExpectedInstallPath() const;
  // Record values that become paths are outside input: InstallPath and the uninstall program's
  // Path must name the plug-in's directory, the program and EclipseDirName must stay inside theirs.
  void CheckRecordPaths();
  void CheckRecordDirectory(const wchar_t* value, std::wstring& path) const;
  void CheckRecordEclipseDir();
  // ==== end of the registry record ====

  // ==== installing the plug-in (Install.cpp; the help: plugin/HelpInstall.h) ====
  // Lays the plug-in down below g_strInstallPath from m_strSourceDir, with the file lists the
  // catalogue Plugin.ini holds for it (ReadSetupIni has run):
  //   if (!plugin->IsBlocked() && plugin->Install()) done.push_back(plugin);
public:
  // Name of the copy of the plug-in's catalogue section kept in its install directory: an
  // uninstall run without a scan finds the plug-in's file lists there (section [<m_strId>]).
  static constexpr const wchar_t* kKeptCatalogueName = L"PLUGIN.INI";
  // True when the plug-in was installed; false when a step failed (each is logged). Sets
  // m_strInstallPath before it copies anything, m_bInstalledNow on success. Its outcome is done,
  // failed, or partly done when only the program after it failed (the plug-in stays installed).
  bool Install();

private:
  zel::plugin::Ending InstallSteps();
  // Where the entries of one file set go.
  struct InstallSet {
    const wchar_t* section; // "Base Files", ...
    std::wstring directory; // destination
    bool shared;            // a file others use too: its use is counted
    bool registry;          // imported after its copy
  };
  // Probes `path` and creates it when it is missing, logging that; false only when the creation
  // failed (also logged).
  bool EnsureDirectory(const std::wstring& path) const;
  // Makes the sub-directories `entry` names below `directory` ("help\\en\\a.htm"), each as
  // EnsureDirectory does; false when one could not be made.
  bool EnsureEntryDirectories(const std::wstring& directory, const std::wstring& entry) const;
  // CopyFileW with overwriting, logged as "File %s copied to %s" or "Cannot copy %s, to %s, rc= %d".
  // True when it copied.
  bool CopyLogged(const std::wstring& source, const std::wstring& destination) const;

  // The copies of one set of the five; false when one failed.
  // `owned`: what the plug-in owns while the install runs, whose counted files grow by each use
  // this install adds.
  bool InstallFileSet(const std::wstring& catalogue, const InstallSet& set, zel::plugin::KeptList& owned);
  bool IsUninstallProgramLaidDown(const zel::plugin::KeptList& next) const;
  // The copies of "MRI Files" or "Help Files" for every language; false when a copy that counts
  // (MRI files, a language directory) failed.
  bool InstallLanguageSet(const std::wstring& catalogue, const wchar_t* section);
  // The help files and the Eclipse help of the plug-in (plugin/HelpInstall.h), its files copied
  // as the install copies the others.
  zel::plugin::HelpInstall Help() const;
  // Unpacks the Eclipse help (HelpInstall::InstallEclipseHelp); a plug-in without a usable
  // EclipseDirName goes on without it. False only when what it unpacked could not be listed: the
  // plug-in could not be removed whole.
  bool InstallEclipseHelp();
  void InstallJavaFiles(const std::wstring& catalogue) const;
  // Copies the plug-in's catalogue section into <m_strInstallPath>\PLUGIN.INI, over what it holds
  // (kAdd) or in its place (kReplace). False, logged, when the section could not be read or a line
  // of it not written. The file lists in it are then written by WriteKeptSets.
  enum class KeptSection { kReplace, kAdd };
  bool KeepCatalogueSection(const std::wstring& catalogue, KeptSection mode) const;
  // The lines ("key=value") of section m_strId of `file`, however long; a missing file or section
  // has none. False when it cannot be read (`error`).
  bool ReadSectionLines(const std::wstring& file, std::vector<std::wstring>& lines,
                        zel::platform::ErrorCode& error) const;
  // ==== end of installing ====

  // The list of what the plug-in owns (plugin/KeptListFile.h), the uses of shared files it counts
  // (plugin/SharedUses.h) and the taking away of what it no longer owns (plugin/OwnedRetirement.h)
  // are types of their own that read and write the plug-in's fields.

  // ==== the list of Eclipse help files (EclipseFiles.cpp) ====
  // Section "<m_strId> Eclipse Files" of <directory>\PLUGIN.INI: "Count", then EclipseFiles01 ...,
  // paths below the Eclipse plug-ins directory (a directory entry ends in '\').
  std::wstring EclipseFilesSection() const;
  // False when there is no list (a plug-in installed by an older version of the tool). An entry
  // that is not a safe relative path is logged and left out.
  bool ReadEclipseFiles(const std::wstring& directory, std::vector<std::wstring>& files) const;
  // Replaces the list; false (logged) when a line could not be written.
  bool WriteEclipseFiles(const std::wstring& directory, const std::vector<std::wstring>& files) const;
  // Deletes the listed files, then the directories they lay in that are left empty, deepest first.
  void DeleteEclipseFiles(const std::vector<std::wstring>& files) const;
  // ==== end of the list of Eclipse help files ====

private:
  std::wstring m_strId;
  // m_strId checked once, as the object is made (it never changes): nullopt when it is not a
  // usable identifier, which then names no path, registry key or catalogue section.
  std::optional<zel::plugin::PluginId> m_id = zel::plugin::PluginId::Make(m_strId);
  std::wstring m_strSourceDir;
  std::wstring m_strVendorID;
  std::wstring m_strLumenMinRelease;
  std::wstring m_strLumenMaxRelease;
  std::wstring m_strDescription;
  std::list<zelPlugInMRI> m_MRIList;
  std::wstring m_strLumenDeps;
  std::wstring m_strStratosDeps;
  std::wstring m_strName;
  std::wstring m_strNameDLL;
  std::wstring m_strDescriptionDLL;
  std::wstring m_strTranslatedName;
  std::wstring m_strTranslatedDescription;
  std::wstring m_strInstallPath;
  std::wstring m_strUninstallProgram;
  std::wstring m_strUninstallCmdLine;
  std::wstring m_strUninstallPath;
  std::wstring m_strEclipseDirName;
  std::wstring m_strEclipseZipFile;
  int m_nVersion = 0;
  int m_nFixLevel = 0;
  int m_nNameResID = 0;
  int m_nDescriptionResID = 0;
  int m_nSupportLumen = 0;
  int m_nOperation = 0;
  int m_nInUseCount = 0;
  int m_nUninstallCheckRC = 0;
  std::uint32_t m_dwMRISize = 0;
  std::uint32_t m_dwFilesSize = 0;
  bool m_bUsesJava = false;
  bool m_bInstalled = false;
  bool m_bHasDependencies = false;
  bool m_bReleaseMismatch = false;
  bool m_bEclipseHelp = false;
  bool m_bDependencyUnmet = false;
  bool m_bLanguageProblem = false;
  bool m_bPreInstallProgram = false;
  bool m_bPostInstallProgram = false;
  bool m_bUninstallProgram = false;
  bool m_bPreUpgradeProgram = false;
  bool m_bPostUpgradeProgram = false;
  bool m_bVisible = false;
  bool m_bUninstallWait = false;
  bool m_bInstalledNow = false;
  bool m_bUninstalledNow = false;
  bool m_bUpdatedNow = false;
  // The outcome of the action under way or last taken (GetOutcome).
  mutable zel::plugin::Outcome m_outcome;
  // The identifier is not a single plain directory name: nothing is read and the plug-in stays
  // blocked, so the name never reaches a path, a registry key or the catalogue.
  bool m_bUnsafeIdentifier = false;
  // SETUP.INI is a directory, cannot be opened or is too large: nothing is read and the plug-in
  // stays blocked, with its reason in dependency.txt.
  bool m_bDescriptorRefused = false;
  // The kept list read last records the files the plug-in counted, so its registry imports were
  // recorded too: a registry file without a list of what it added has nothing left to take back.
  mutable bool m_bOwnedListsKept = false;
  // The file-set entries the last read refused: each keeps the plug-in from being installed (or,
  // in a "Service" set, updated) at all, since what it names would be missing.
  struct RefusedEntry {
    std::wstring section;
    int number;
    std::wstring entry;
    bool leadsOut; // else: not a usable file name
  };
  std::vector<RefusedEntry> m_refusedEntries;
  // The first error of a profile read (ReadIniValue, a program section) or catalogue write (Mirror)
  // that failed; 0 while every one worked.
  mutable std::uint32_t m_dwReadError = 0;
  // The registry error that stopped the last dependency check (GetDependencyCheckError).
  std::uint32_t m_dwDependencyCheckError = 0;

  // ==== service update (ServiceUpdate.cpp) ====
  // Brings an installed plug-in to the fix level its source offers: the five "Service" sets are
  // copied over the installed files, its service registry files replace the old ones and the record
  // is written again with the new fix level. No program is run and no language file is touched.
  //   if (plugin->ServiceUpdate()) ...;   // WasUpdated() tells the completion page what happened
public:
  // True when the service files were applied and the record rewritten (a registry file that could
  // not be applied still counts, but clears m_bUpdatedNow); false when the plug-in is up to date
  // (m_bUpdatedNow set), when the source offers no fix level or a file cannot be copied (cleared).
  bool ServiceUpdate();
  // Whether the source offers a fix level above the installed one; logs nothing.
  bool OffersServiceUpdate() const;
  // What the update does with a file of a service set besides copying it.
  enum class ServiceFileKind {
    kOwn,      // the plug-in's own file: copied only
    kShared,   // a file others may use too: copied and given a use count when it has none
    kRegistry, // a registry file: replaces the old one, whose values are removed first
  };

private:
  bool ApplyServiceUpdate();
  // Whether the source offers a fix level above the recorded one (it becomes m_nFixLevel); when it
  // does not, the reason is logged and m_bUpdatedNow says whether the plug-in is up to date.
  bool OffersNewerFixLevel(const std::wstring& descriptor);
  // Copies every entry of `section` (read back from `catalogue`) into `directory`. False when a
  // file cannot be copied; `registryFailed` is set when a registry file cannot be applied.
  // `owned`: what the plug-in owns while the update runs; its counted files grow by each use the
  // update adds.
  bool UpdateServiceSet(const std::wstring& catalogue, const std::wstring& section,
                        const std::wstring& directory, ServiceFileKind kind, bool& registryFailed,
                        zel::plugin::KeptList& owned);
  // One copy, overwriting, with its log line either way.
  bool CopyServiceFile(const std::wstring& source, const std::wstring& destination);
  // Stages the new registry file next to the old one, and only once it is there removes the old
  // file's values and puts the new file in its place. False when either copy fails.
  bool ReplaceRegistryFile(const std::wstring& entry, const std::wstring& source,
                           const std::wstring& destination);
  // ==== end of the service update ====

public:
  // --- registry files (RegistryFiles.cpp) ---
  // Who applies a registry file; it picks the message for a REGEDIT that cannot be started.
  enum class RegistryFileUse { kInstall, kUpdate };
  // Fills in the path macros of the copied registry file `path` (a full path) in place, checks it
  // (CheckRegistryFile), records what its import adds with the plug-in (plugin/OwnedRegistry.h) and
  // has REGEDIT import it, waiting for the import. False when the file is missing or refused, what
  // it adds cannot be recorded, REGEDIT cannot be started or REGEDIT says the import failed; each is
  // logged.
  bool ApplyRegistryFile(const std::wstring& path, RegistryFileUse use);
  // Takes back what the registry file m_strInstallPath\<fileName> (an entry of a registry set)
  // added, as the list its import recorded says; the outcome is logged. A plug-in installed before
  // that list was kept gets the old way: the file turned into its removal form in place and imported
  // by REGEDIT, where protected keys keep their values. True when nothing the file added is left.
  bool RemovePreviousValues(const std::wstring& fileName);
  // Whether the registry file `path` (its bytes after the path macros, `bytes`) may be imported for
  // this plug-in: what it would do to protected keys (plugin/ProtectedKeys.h) is logged and refused.
  // `added`, when given, receives the list of what this plug-in's import of the file owns: the list
  // kept for it so far with what the import adds.
  bool CheckRegistryFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                         zel::plugin::OwnedRegistry* added) const;
  // The same check of a registry file not yet applied (its path macros filled in as they will be):
  // a source's file before an install or update lays anything down, a service update's new file
  // staged at `staged` before the old file's values are taken back. `destination` is the name it
  // is logged under; a file that is not there passes when `mayBeMissing` (its copy fails later,
  // with its own log line).
  bool CheckUnappliedRegistryFile(const std::wstring& staged, const std::wstring& destination,
                                  bool mayBeMissing) const;
  // The check of every registry file of `section` (as the catalogue lists it) in the source, before
  // an install or update lays anything down. False (logged) when one is refused.
  bool CheckSourceRegistryFiles(const std::wstring& catalogue, const wchar_t* section) const;

private:
  // `path` as the plug-in's registry sets name it: relative to m_strInstallPath.
  std::wstring RegistryEntryName(const std::wstring& path) const;
  // Removes what `owned` lists and, once all of it is gone, the list; false (logged) otherwise.
  bool RemoveOwnedValues(const zel::plugin::OwnedRegistry& owned, const std::wstring& path);

public:
  // ==== uninstall (Uninstall.cpp) ====
  //   zelPlugin plugin(id, L"uninstall");
  //   if (plugin.IsInstalled()) plugin.Uninstall();
  // Removes the installed plug-in as its registry record and the list of what it owns say: runs its
  // uninstall program, takes back its registry values, deletes the files of its twelve sets, its
  // help values, language directories, plug-in directory and Eclipse help, then its record. False
  // (and nothing changed) when the record cannot be read, the uninstall program fails (for a
  // plug-in installed whole) or the record cannot be marked as no longer installed ("Installed" 0,
  // written before the first file goes). False too when a file, value or use count the list names
  // could not be removed: the record (at 0) and the list stay, and the next removal finishes it.
  // True once everything the list names is gone (a plug-in directory or record that cannot be
  // removed is logged).
  bool Uninstall();
  // Empties the directory tree `directory` (the directory itself stays). A symbolic link is
  // removed as an entry, never followed; an empty path deletes nothing.
  void DeleteTreeFiles(const std::wstring& directory);

private:
  zel::plugin::Ending UninstallSteps();
  // The installed SETUP.INI, the kept list, the Java files and the directory itself.
  void RemovePluginDirectory(const std::wstring& pluginDir);
  // The kept list of what the plug-in owns, read into `kept`, and the file it was read from; a
  // plug-in installed before that list was kept gets the scan's catalogue section. Empty when there
  // is neither.
  // False when the kept list is there and cannot be read.
  bool UninstallCatalogue(zel::plugin::KeptList& kept, std::wstring& catalogue) const;
  // Runs the uninstall program as `catalogue` records it, or as the registry record does when
  // the catalogue says nothing about one. False when a checked program failed. A program not
  // waited for is left running in `unwaited`.
  bool RunUninstallProgram(const std::wstring& catalogue, ShellProcess& unwaited);
  bool RunRecordedUninstallProgram(ShellProcess& unwaited);
  // Gives an uninstall program started without waiting time to end before the files it may run
  // from are deleted (a running program's files cannot be deleted on Windows).
  void LetUninstallProgramEnd(ShellProcess& unwaited) const;
  void RemoveInstalledDirectory(const std::wstring& path) const;
  // Deletes what `listed` names (the list the install kept); without a list, the tree of a usable
  // EclipseDirName, as installs before the list left the help.
  void RemoveEclipseHelp(const std::vector<std::wstring>* listed);
  // ==== end of the uninstall ====
};
