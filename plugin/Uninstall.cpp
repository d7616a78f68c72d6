// Removing an installed plug-in from the PC: what its registry record and the list of what the
// install laid down say, in the order that keeps the plug-in installed and complete until removal
// has begun.
#include <array>

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/SharedFiles.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace pf = zel::platform;
using zel::plugin::NumberedKey;

namespace {

constexpr std::uint32_t kReadAccess = 0x20019;
constexpr std::uint32_t kAllAccess = 0xF003F;
constexpr const wchar_t* kUninstallSection = L"UninstallProgram";
constexpr const wchar_t* kHelpKey = L"Software\\Microsoft\\Windows\\Help";

enum class Place { kPlugin, kSystem, kShared, kLanguages };

struct FileSet {
  const wchar_t* name;
  Place place;
  bool registryFile; // its installed copy is turned into its removal form first
  bool help;         // each entry is also a value of the help key
};

// The order in which they are removed.
constexpr std::array<FileSet, 12> kSets = {{
    {L"Base Files", Place::kPlugin, false, false},
    {L"System Files", Place::kSystem, false, false},
    {L"Shared Files", Place::kShared, false, false},
    {L"Core Files", Place::kSystem, false, false},
    {L"Registry Files", Place::kPlugin, true, false},
    {L"MRI Files", Place::kLanguages, false, false},
    {L"Help Files", Place::kLanguages, false, true},
    {L"Service Base Files", Place::kPlugin, false, false},
    {L"Service System Files", Place::kSystem, false, false},
    {L"Service Shared Files", Place::kShared, false, false},
    {L"Service Core Files", Place::kSystem, false, false},
    {L"Service Registry Files", Place::kPlugin, true, false},
}};

// Files in the system and shared directories may be another plug-in's as well.
bool IsSharedPlace(Place place) { return place == Place::kSystem || place == Place::kShared; }

bool Found(const std::wstring& path) {
  pf::FileFinder finder;
  return finder.Probe(path);
}

bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

} // namespace

bool zelPlugin::Uninstall() {
  if (!ReadRegistryRecord()) {
    Log(L"Unable to get registry information to uninstall plugin %s", m_strId);
    return false;
  }
  const std::wstring catalogue = UninstallCatalogue();
  if (!RunUninstallProgram(catalogue)) return false;
  // From the first file deleted on the plug-in is no longer whole: a record that cannot say so
  // stops the removal, and one whose delete fails below is left saying it.
  {
    CinReg record(pf::kHkeyLocalMachine, kAllAccess, m_strId);
    if (const pf::ErrorCode rc = record.WriteDword(L"Installed", 0); rc != pf::err::kSuccess) {
      Log(L"Unable to mark plug-in %s as no longer installed, rc=%d; its files are left as they are", m_strId, rc);
      return false;
    }
  }

  const std::wstring pluginDir = m_strInstallPath;
  // Read before the kept list goes with the plug-in directory.
  std::vector<std::wstring> eclipseFiles;
  const bool eclipseListed = ReadEclipseFiles(pluginDir, eclipseFiles);
  if (!Found(pluginDir)) {
    Log(L"Unable to find the %s directory to delete the plugin files", m_strId);
  } else {
    const std::vector<std::wstring> languages = RecordedLanguages(catalogue);
    DeleteSetFiles(catalogue, languages);
    (void)pf::Sys().deleteFile(pluginDir + L"\\SETUP.INI");
    (void)pf::Sys().deleteFile(pluginDir + L"\\" + kKeptCatalogueName);
    for (const std::wstring& language : languages)
      RemoveInstalledDirectory(g_strInstallPath + L"\\" + language + L"\\" + m_strId);
    std::uint32_t usesJava = 0;
    {
      CinReg record(pf::kHkeyLocalMachine, kReadAccess, m_strId);
      record.ReadDword(L"UsesJava", usesJava);
    }
    // The Java step unpacks files no set lists; only they keep the directory from going.
    if (usesJava == 1) DeleteTreeFiles(pluginDir);
    RemoveInstalledDirectory(pluginDir);
  }
  RemoveEclipseHelp(eclipseListed ? &eclipseFiles : nullptr);
  {
    CinReg root(pf::kHkeyLocalMachine, kAllAccess, nullptr);
    if (const pf::ErrorCode rc = root.DeleteTree(m_strId); rc != pf::err::kSuccess)
      Log(L"Unable to delete the registry record of plug-in %s, rc=%d", m_strId, rc);
  }
  m_bUninstalledNow = true;
  return true;
}

std::wstring zelPlugin::UninstallCatalogue() const {
  const std::wstring catalogue = zel::plugin::CataloguePath();
  wchar_t probe[4] = {};
  if (pf::Sys().getProfileSection(m_strId.c_str(), probe, 4, catalogue) != 0) return catalogue;
  // A scan that did not find the plug-in (or none at all, as for /REMOVE) leaves no section; what
  // the install laid down is still listed in the copy it kept.
  const std::wstring kept = ExpectedInstallPath() + L"\\" + kKeptCatalogueName;
  if (pf::Sys().getProfileSection(m_strId.c_str(), probe, 4, kept) != 0) {
    Log(L"Plugin %s has no section in %s; the list its install kept, %s, is used", m_strId, catalogue, kept);
    return kept;
  }
  Log(L"Plugin %s has no section in %s nor in %s; none of its set files is known", m_strId, catalogue, kept);
  return {};
}

bool zelPlugin::RunUninstallProgram(const std::wstring& catalogue) {
  std::wstring recorded;
  if (!catalogue.empty() && ReadIniValue(m_strId, kUninstallSection, recorded, catalogue) != 0)
    return RunProgram(catalogue, m_strInstallPath + L"\\SETUP.INI", kUninstallSection);
  // The list says nothing about a program: the one the install recorded is the installed
  // plug-in's own.
  return RunRecordedUninstallProgram();
}

// The record's values take the place of the section: Program, CmdLine, and Wait and
// CheckReturnCode as the record keeps them (Wait 1 only for "Y", so a record's 0 starts the program
// and goes on). The record's Path and Program were checked as it was read.
bool zelPlugin::RunRecordedUninstallProgram() {
  if (m_strUninstallProgram.empty()) return true;
  const bool check = m_nUninstallCheckRC != 0;
  if (!AcceptEntry(m_strUninstallProgram)) return !check;
  const bool waitForEnd = m_bUninstallWait || check;
  const std::wstring path = m_strUninstallPath + L"\\" + m_strUninstallProgram;
  Log(L"Program %s recorded in the registry is going to be executed, Wait= %d, CheckRC= %d", path,
      waitForEnd ? 1 : 0, check ? 1 : 0);
  return StartProgram(path, m_strUninstallCmdLine, waitForEnd, check);
}

std::vector<std::wstring> zelPlugin::RecordedLanguages(const std::wstring& catalogue) const {
  std::vector<std::wstring> languages;
  if (catalogue.empty()) return languages;
  std::wstring list;
  ReadIniValue(m_strId, L"MRIDirectory", list, catalogue);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(L',', start);
    if (end == std::wstring::npos) end = list.size();
    const std::wstring name = list.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue; // a run of commas is one separator
    // The list is a file anyone may edit: a name must stay one directory below the install path.
    if (!zel::plugin::IsSafeLanguageName(name)) {
      Log(L"Plugin %s: language directory %s is not a plain directory name and is ignored", m_strId, name);
      continue;
    }
    languages.push_back(name);
  }
  return languages;
}

void zelPlugin::DeleteSetFiles(const std::wstring& catalogue, const std::vector<std::wstring>& languages) {
  if (catalogue.empty()) return;
  const std::wstring systemDir = pf::Sys().systemDirectory();
  const std::wstring sharedDir = g_strInstallPath + L"\\Shared";
  for (const FileSet& set : kSets) {
    std::wstring entry;
    for (int n = 1; ReadIniValue(m_strId, NumberedKey(set.name, n), entry, catalogue) != 0; ++n) {
      // The list was checked when it was written, but is read back from a file anyone may edit.
      if (!AcceptEntry(entry)) continue;
      if (set.registryFile) RemovePreviousValues(entry);
      if (set.help) {
        CinReg help(kHelpKey, kAllAccess, pf::kHkeyLocalMachine);
        help.DeleteValue(entry);
      }
      if (set.place == Place::kLanguages) {
        for (const std::wstring& language : languages)
          DeleteInstalledFile(g_strInstallPath + L"\\" + language + L"\\" + m_strId + L"\\" + entry, false);
        continue;
      }
      const std::wstring& dir = set.place == Place::kPlugin ? m_strInstallPath
                                : set.place == Place::kSystem ? systemDir
                                                              : sharedDir;
      DeleteInstalledFile(dir + L"\\" + entry, IsSharedPlace(set.place));
    }
  }
}

void zelPlugin::DeleteInstalledFile(const std::wstring& path, bool shared) const {
  if (shared && zel::plugin::ReleaseSharedUse(path) == zel::plugin::SharedRelease::kStillUsed) {
    Log(L"File %s is still used by another plug-in and stays when uninstalling %s", path, m_strId);
    return;
  }
  if (const pf::ErrorCode rc = pf::Sys().deleteFile(path); rc != pf::err::kSuccess)
    Log(L"Unable to delete file %s when uninstalling %s, rc=%d", path, m_strId, rc);
}

void zelPlugin::RemoveInstalledDirectory(const std::wstring& path) const {
  if (const pf::ErrorCode rc = pf::Sys().removeDirectory(path); rc != pf::err::kSuccess)
    Log(L"Unable to remove the %s directory, ErrorCode: %d", path, rc);
}

void zelPlugin::RemoveEclipseHelp(const std::vector<std::wstring>* listed) {
  // The directory every plug-in's help shares loses only what this plug-in's archives unpacked.
  if (listed) {
    DeleteEclipseFiles(*listed);
    return;
  }
  if (!m_bEclipseHelp) return;
  // Without one name below it, the tree removed would be every plug-in's Eclipse help.
  if (!zel::plugin::IsSafeEclipseDirName(m_strEclipseDirName)) return;
  const std::wstring path = g_strInstallPath + L"\\eclipse\\plugins\\" + m_strEclipseDirName;
  DeleteTreeFiles(path);
  RemoveInstalledDirectory(path);
}

void zelPlugin::DeleteTreeFiles(const std::wstring& directory) {
  // "\*.*" alone would search the root of the current drive.
  if (directory.empty()) return;
  pf::FileFinder finder;
  // A tree that is itself a link is someone else's: the caller removes the link.
  if (finder.Probe(directory) && finder.Data().IsLink()) return;
  if (!finder.Probe(directory + L"\\*.*")) return;
  do {
    const pf::FindData& entry = finder.Data();
    if (IsDotEntry(entry.fileName)) continue;
    const std::wstring path = directory + L"\\" + entry.fileName;
    if (entry.IsLink()) {
      // A link is removed as what it is; what it points to belongs to someone else.
      if (entry.IsDirectory()) (void)pf::Sys().removeDirectory(path);
      else (void)pf::Sys().deleteFile(path);
    } else if (entry.IsDirectory()) {
      DeleteTreeFiles(path);
      (void)pf::Sys().removeDirectory(path);
    } else {
      (void)pf::Sys().deleteFile(path);
    }
  } while (finder.Next());
}
