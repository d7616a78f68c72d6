// Installing a plug-in: its directory, SETUP.INI, the seven file sets, its registry files, the
// record and the programs around them. A failed file copy does not stop the install at once: every
// copy is tried, and the failure decides only whether the record is written. The catalogue lies in
// the install path, where anyone with rights there can edit it between the read and the install,
// so each entry is checked again before it becomes a path.
#include <algorithm>
#include <vector>

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/HelpInstall.h"
#include "plugin/KeptList.h"
#include "plugin/KeptListFile.h"
#include "plugin/OwnedRetirement.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/SharedFiles.h"
#include "plugin/SharedUses.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

namespace pf = zel::platform;
using zel::plugin::KeptList;
using zel::plugin::NumberedKey;

bool zelPlugin::EnsureDirectory(const std::wstring& path) const {
  pf::FileFinder probe;
  if (probe.Probe(path)) return true;
  const pf::ErrorCode missing = probe.LastError();
  // Only a directory known to be missing is made; one that cannot be probed is left to the copies.
  if (missing != pf::err::kFileNotFound && missing != pf::err::kPathNotFound) return true;
  if (pf::Sys().createDirectory(path) != pf::err::kSuccess) {
    Fail(L"Cannot create directory %s ", path);
    return false;
  }
  Log(L"Directory %s created", path);
  return true;
}

bool zelPlugin::EnsureEntryDirectories(const std::wstring& directory, const std::wstring& entry) const {
  for (std::size_t slash = entry.find(L'\\'); slash != std::wstring::npos;
       slash = entry.find(L'\\', slash + 1)) {
    if (!EnsureDirectory(directory + L"\\" + entry.substr(0, slash))) return false;
  }
  return true;
}

bool zelPlugin::CopyLogged(const std::wstring& source, const std::wstring& destination) const {
  const pf::ErrorCode rc = pf::Sys().copyFile(source, destination, false);
  if (rc != pf::err::kSuccess) {
    Fail(L"Cannot copy %s, to %s, rc= %d", source, destination, static_cast<int>(rc));
    return false;
  }
  Log(L"File %s copied to %s", source, destination);
  return true;
}

bool zelPlugin::InstallFileSet(const std::wstring& catalogue, const InstallSet& set, KeptList& owned) {
  const zel::plugin::SharedUses uses(*this);
  bool ok = true;
  std::wstring entry;
  for (int n = 1; ReadIniValue(m_strId, NumberedKey(set.section, n), entry, catalogue) > 0; ++n) {
    // The catalogue lists only entries its read accepted: one refused now is not laid down, and
    // the plug-in is not whole without it.
    if (!AcceptEntry(entry)) {
      ok = false;
      continue;
    }
    entry = zel::plugin::CanonicalEntry(entry);
    const std::wstring destination = set.directory + L"\\" + entry;
    // The plug-in counts each shared file once, however often it is installed again.
    const bool counts = set.shared && !owned.Counts(destination);
    bool foreign = false;
    if (counts && !uses.PrepareSharedUse(destination, foreign)) {
      ok = false;
      continue;
    }
    const bool copied = EnsureEntryDirectories(set.directory, entry) &&
                        CopyLogged(m_strSourceDir + L"\\" + entry, destination);
    if (!copied) ok = false;
    if (copied && counts && !uses.CountSharedUse(destination, foreign, owned)) ok = false;
    // An older copy in the plug-in directory is still applied when the new one could not be copied.
    if (set.registry && !ApplyRegistryFile(destination, RegistryFileUse::kInstall)) ok = false;
  }
  return ok;
}

bool zelPlugin::InstallLanguageSet(const std::wstring& catalogue, const wchar_t* section) {
  const bool help = std::wstring(section) == L"Help Files";
  bool ok = true;
  std::wstring entry;
  for (int n = 1; ReadIniValue(m_strId, NumberedKey(section, n), entry, catalogue) > 0; ++n) {
    if (!AcceptEntry(entry)) {
      if (!help) ok = false;
      continue;
    }
    entry = zel::plugin::CanonicalEntry(entry);
    for (const zelPlugInMRI& language : m_MRIList) {
      const std::wstring& name = language.GetDirName();
      const std::wstring directory = g_strInstallPath + L"\\" + name + L"\\" + m_strId;
      if (!EnsureDirectory(directory) || !EnsureEntryDirectories(directory, entry)) ok = false;
      const bool copied =
          CopyLogged(m_strSourceDir + L"\\" + name + L"\\" + entry, directory + L"\\" + entry);
      // A help file the user cannot open is a smaller loss than a plug-in without its texts.
      if (!copied && !help) ok = false;
    }
    if (help) Help().RegisterHelpFile(entry);
  }
  return ok;
}

bool zelPlugin::Install() {
  return TakeAction(zel::plugin::Action::kInstall, [this] { return InstallSteps(); });
}

zel::plugin::Ending zelPlugin::InstallSteps() {
  using zel::plugin::Ending;
  const std::wstring catalogue = zel::plugin::CataloguePath();
  const std::wstring root = g_strInstallPath + L"\\Plugins";
  const std::wstring directory = root + L"\\" + m_strId;
  m_strInstallPath = directory;
  // What an earlier install (or one that stopped half way) left.
  const zel::plugin::KeptListFile file(*this);
  KeptList old;
  (void)file.ReadKeptList(file.KeptListPath(), old, true);
  (void)zel::plugin::SharedUses(*this).FinishUseChanges(old);
  // A missing or refused file, a registry file that may not be imported or an uninstall program
  // the plug-in does not lay down refuses the plug-in before anything of it is laid down.
  if (!IsSourceWhole(catalogue, false)) return Ending::kFailed;
  if (!CheckSourceRegistryFiles(catalogue, L"Registry Files")) return Ending::kFailed;
  KeptList next;
  (void)file.ReadKeptList(catalogue, next, false);
  // An install lays down no service file: a list the catalogue holds from an update is not this.
  next = zel::plugin::WithServiceSets(next, {});
  if (!IsUninstallProgramLaidDown(next)) return Ending::kFailed;
  if (!WriteUnfinishedRecord(directory)) return Ending::kFailed;
  if (!EnsureDirectory(root)) return Ending::kFailed;
  if (!EnsureDirectory(directory)) return Ending::kFailed;

  const std::wstring system = pf::Sys().systemDirectory();
  const std::wstring shared = g_strInstallPath + L"\\Shared";
  const InstallSet sets[] = {{L"Base Files", directory, false, false},
                             {L"System Files", system, true, false},
                             {L"Shared Files", shared, true, false},
                             {L"Core Files", system, true, false},
                             {L"Registry Files", directory, false, true}};

  const std::wstring setupSource = m_strSourceDir + L"\\SETUP.INI";
  const std::wstring setup = directory + L"\\SETUP.INI";
  const pf::ErrorCode rc = pf::Sys().copyFile(setupSource, setup, false);
  if (rc != pf::err::kSuccess) {
    Fail(L"Unable to copy file %s to %s, rc= %d", setupSource, setup, static_cast<int>(rc));
    return Ending::kFailed;
  }
  Log(L"File %s, copied to %s", setupSource, setup);

  // Until this install is whole, the kept list names what either version lays down: an install
  // that stops half way stays removable.
  KeptList owned = zel::plugin::Union(old, next);
  // The counted files first: a list without them would read as one from before counts were kept,
  // which counted every shared file it names.
  if (!file.WriteCountedFiles(owned) || !KeepCatalogueSection(catalogue, KeptSection::kAdd) ||
      !file.WriteKeptSets(owned))
    return Ending::kFailed;

  if (!RunProgram(catalogue, setup, g_bMajorUpgrade ? L"PreUpgradeProgram" : L"PreInstallProgram"))
    return Ending::kFailed;

  zel::plugin::OwnedRetirement retirement(*this);
  bool ok = true;
  bool takenBack = false;
  for (const InstallSet& set : sets) {
    // What the earlier version's registry files added goes before the new ones are imported: a
    // value or key the new version no longer sets must not stay behind.
    if (set.registry) takenBack = retirement.TakeBackRegistryValues(old, next, true);
    if (!InstallFileSet(catalogue, set, owned)) ok = false;
  }
  if (!InstallLanguageSet(catalogue, L"MRI Files")) ok = false;
  if (!InstallLanguageSet(catalogue, L"Help Files")) ok = false;

  // Help the Java runtime could not unpack is taken away again and logged; only help whose files
  // cannot be listed (so could never be removed) fails the plug-in.
  if (m_bEclipseHelp && !m_strEclipseZipFile.empty() && !InstallEclipseHelp()) ok = false;
  if (m_bUsesJava) InstallJavaFiles(catalogue);
  if (ok && m_dwReadError != 0) {
    Fail(L"Plug-in %s is not recorded as installed: a list it needs could not be read or written, rc= %d",
         m_strId, static_cast<int>(m_dwReadError));
    ok = false;
  }
  if (!ok) return Ending::kFailed;
  // Every registry value the plug-in now has was added by an import that recorded it.
  next.legacyRegistry = old.legacyRegistry && !takenBack;
  // Whole now: what only the earlier version had goes, and the list says what this one owns.
  // What only the earlier version had goes while the list still names it, so that a run that stops
  // before the list is rewritten finds it again.
  const KeptList retired = retirement.Retired(owned, next);
  if (!KeepCatalogueSection(catalogue, KeptSection::kReplace) || !file.WriteKeptSets(retired))
    return Ending::kFailed;

  if (!WriteRegistryRecord(directory)) return Ending::kFailed;
  // The plug-in is whole and recorded: a program that fails after that leaves it installed, and a
  // repair, which installs it again, runs the program again.
  const wchar_t* const after = g_bMajorUpgrade ? L"PostUpgradeProgram" : L"PostInstallProgram";
  if (!RunProgram(catalogue, setup, after)) {
    Fail(L"Plug-in %s stays installed, but its %s failed; a repair (/REPAIR) runs the program again", m_strId,
         after);
    return Ending::kPartly;
  }
  m_bInstalledNow = true;
  return Ending::kDone;
}

// The uninstall program runs from the plug-in's directory: one that no set lays down there would
// fail every removal of the plug-in (or, unchecked, do nothing it promised).
bool zelPlugin::IsUninstallProgramLaidDown(const KeptList& next) const {
  if (!m_bUninstallProgram) return true;
  std::wstring program;
  (void)ReadIniValue(L"UninstallProgram", L"Program", program, m_strSourceDir + L"\\SETUP.INI");
  const std::wstring entry = zel::plugin::CanonicalEntry(program);
  if (!entry.empty() && (zel::plugin::HoldsName(next.Entries(L"Base Files"), entry) ||
                         zel::plugin::HoldsName(next.Entries(L"Registry Files"), entry)))
    return true;
  Fail(L"Plugin %s: its uninstall program %s is not among the files it lays down in its directory; the "
       L"plug-in could "
       L"never be removed and is not installed",
       m_strId, program);
  return false;
}

zel::plugin::HelpInstall zelPlugin::Help() const {
  return zel::plugin::HelpInstall(*this, [this](const std::wstring& source, const std::wstring& destination) {
    return CopyLogged(source, destination);
  });
}

bool zelPlugin::InstallEclipseHelp() {
  switch (Help().InstallEclipseHelp()) {
  case zel::plugin::HelpInstall::Result::kUnusableName:
    m_strEclipseDirName.clear();
    m_bEclipseHelp = false;
    return true;
  case zel::plugin::HelpInstall::Result::kNotListed: return false;
  case zel::plugin::HelpInstall::Result::kDone: break;
  }
  return true;
}

// Each language's list ends at its own first missing number: a gap in one language's list must not
// cut short the others'.
void zelPlugin::InstallJavaFiles(const std::wstring& catalogue) const {
  std::wstring entry;
  for (const zelPlugInMRI& language : m_MRIList) {
    const std::wstring& name = language.GetDirName();
    const std::wstring section = L"Java " + name;
    for (int n = 1; ReadIniValue(m_strId, NumberedKey(section, n), entry, catalogue) > 0; ++n) {
      if (!AcceptEntry(entry)) continue;
      (void)CopyLogged(m_strSourceDir + L"\\" + name + L"\\" + entry, m_strInstallPath + L"\\" + entry);
    }
  }
}

// An uninstall run without a scan has no catalogue of its own: it reads the plug-in's file lists
// from this copy, as they were when the plug-in was installed (kReplace) and as later service
// updates added to them (kAdd).
bool zelPlugin::KeepCatalogueSection(const std::wstring& catalogue, KeptSection mode) const {
  const std::wstring kept = m_strInstallPath + L"\\" + kKeptCatalogueName;
  std::vector<std::wstring> lines, earlier;
  pf::ErrorCode error = pf::err::kSuccess;
  if (!ReadSectionLines(catalogue, lines, error)) {
    Log(L"Cannot read section %s of %s to keep it in %s, rc= %d", m_strId, catalogue, kept,
        static_cast<int>(error));
    return false;
  }
  // Lists of an earlier install of the plug-in must not outlive it; they go after the new ones are
  // written, so that the section is never missing from the list of what the plug-in owns.
  if (mode == KeptSection::kReplace && !ReadSectionLines(kept, earlier, error)) {
    Log(L"Cannot read section %s of %s to replace it, rc= %d", m_strId, kept, static_cast<int>(error));
    return false;
  }
  std::vector<std::wstring> keys;
  bool written = true;
  for (const std::wstring& line : lines) {
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) continue;
    const std::wstring key = line.substr(0, equals);
    const std::wstring value = line.substr(equals + 1);
    keys.push_back(key);
    if (!pf::Sys().writeProfileString(m_strId.c_str(), key.c_str(), value.c_str(), kept, &error)) {
      Log(L"Cannot write %s=%s to %s, rc= %d", key, value, kept, static_cast<int>(error));
      written = false;
    }
  }
  for (const std::wstring& line : earlier) {
    const std::wstring key = line.substr(0, line.find(L'='));
    const auto same = [&](const std::wstring& k) { return zel::text::EqualsNoCase(k, key); };
    if (key.empty() || std::any_of(keys.begin(), keys.end(), same)) continue;
    if (!pf::Sys().writeProfileString(m_strId.c_str(), key.c_str(), nullptr, kept, &error)) {
      Log(L"Cannot delete %s from %s, rc= %d", key, kept, static_cast<int>(error));
      written = false;
    }
  }
  return written;
}

bool zelPlugin::ReadSectionLines(const std::wstring& file, std::vector<std::wstring>& lines,
                                 pf::ErrorCode& error) const {
  std::vector<wchar_t> buffer(32767);
  std::uint32_t length = 0;
  // A section that fills the buffer comes back cut (size - 2): read it again with more room.
  for (;;) {
    error = pf::err::kSuccess;
    length = zel::plugin::ReadProfileSection(m_strId.c_str(), buffer.data(),
                                             static_cast<std::uint32_t>(buffer.size()), file, &error);
    if (length + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  // A file or section that is not there is an empty list.
  if (error != pf::err::kSuccess && error != pf::err::kMoreData && error != pf::err::kFileNotFound &&
      error != pf::err::kPathNotFound)
    return false;
  lines.clear();
  for (std::size_t at = 0; at < length;) {
    lines.emplace_back(buffer.data() + at);
    at += lines.back().size() + 1;
  }
  return true;
}
