// The service update of one installed plug-in: the "Service" sets of its source copied over the
// installed files, its service registry files replaced and reapplied, its record rewritten.
#include <algorithm>

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/KeptList.h"
#include "plugin/KeptListFile.h"
#include "plugin/OwnedRetirement.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/SharedFiles.h"
#include "plugin/SharedUses.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace pf = zel::platform;
using zel::plugin::KeptList;

namespace {

// GetSystemDirectoryW into a buffer of this many characters: a longer path does not fit and reads
// as "".
constexpr std::size_t kSystemDirectoryBuffer = 260;
// The new registry file waits under this name, next to the old one, until the old file's values
// are removed: a copy that fails there leaves the plug-in's keys as they were.
constexpr const wchar_t* kStagedSuffix = L".zelnew";

enum class Destination { kPlugin, kSystem, kShared };

struct ServiceSet {
  const wchar_t* section;
  Destination destination;
  zelPlugin::ServiceFileKind kind;
};

using Kind = zelPlugin::ServiceFileKind;

// The sets in the order they are laid down; registry files come last, when the files their keys
// may name are in place.
constexpr ServiceSet kServiceSets[] = {
    {L"Service Base Files", Destination::kPlugin, Kind::kOwn},
    {L"Service System Files", Destination::kSystem, Kind::kShared},
    {L"Service Shared Files", Destination::kShared, Kind::kShared},
    {L"Service Core Files", Destination::kSystem, Kind::kShared},
    {L"Service Registry Files", Destination::kPlugin, Kind::kRegistry},
};

std::wstring SystemDirectory() {
  std::wstring dir = pf::Sys().systemDirectory();
  if (dir.size() >= kSystemDirectoryBuffer) dir.clear();
  return dir;
}

} // namespace

bool zelPlugin::ServiceUpdate() {
  using zel::plugin::Ending;
  BeginOutcome(zel::plugin::Action::kUpdate);
  const bool applied = ApplyServiceUpdate();
  // Applied with a registry file that could not be imported is an update done in part; not
  // applied but up to date is one that had nothing to do.
  if (applied)
    EndOutcome(m_bUpdatedNow ? Ending::kDone : Ending::kPartly);
  else
    EndOutcome(m_bUpdatedNow ? Ending::kAlreadySo : Ending::kFailed);
  return applied;
}

bool zelPlugin::OffersServiceUpdate() const {
  std::wstring value;
  int offered = 0;
  if (ReadIniValue(L"Service", L"FixLevel", value, m_strSourceDir + L"\\SETUP.INI") == 0 ||
      !ParseLevel(value, offered))
    return false;
  std::uint32_t recorded = 0;
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
  if (record.GetStatus() == pf::err::kSuccess) record.ReadDword(L"CurrentFixLevel", recorded);
  return recorded < static_cast<std::uint32_t>(offered);
}

bool zelPlugin::ApplyServiceUpdate() {
  // The identifier names the plug-in's directory and catalogue section: one that could reach
  // another place is used for nothing.
  if (!m_id) {
    Fail(L"Plugin identifier %s is not a plain directory name; the plug-in is not updated", m_strId);
    m_bUpdatedNow = false;
    return false;
  }
  // A descriptor the read refused (unreadable, or an unusable version or fix level) offers nothing.
  if (m_bDescriptorRefused) {
    Fail(L"Plug-in %s is not updated: its SETUP.INI was refused", m_strId);
    m_bUpdatedNow = false;
    return false;
  }
  const std::wstring pluginDir = g_strInstallPath + L"\\Plugins\\" + m_strId;
  // Without a record the values the object holds are used; an install path it never had would
  // send the removal of old registry values to the root of the current drive.
  if (!ReadRegistryRecord() && m_strInstallPath.empty()) m_strInstallPath = pluginDir;
  const std::wstring descriptor = m_strSourceDir + L"\\SETUP.INI";
  if (!OffersNewerFixLevel(descriptor)) return false;
  const std::wstring catalogue = zel::plugin::CataloguePath();
  const std::wstring directories[] = {pluginDir, SystemDirectory(), g_strInstallPath + L"\\Shared"};
  // Read before the lists take in the new service entries.
  const zel::plugin::KeptListFile file(*this);
  KeptList old;
  if (file.ReadKeptList(file.KeptListPath(), old, true))
    (void)zel::plugin::SharedUses(*this).FinishUseChanges(old);
  (void)ReadFileSets(descriptor, m_strSourceDir, catalogue, true);
  if (!IsSourceWhole(catalogue, true) || !CheckSourceRegistryFiles(catalogue, L"Service Registry Files")) {
    m_bUpdatedNow = false;
    return false;
  }
  KeptList offered;
  (void)file.ReadKeptList(catalogue, offered, false);
  // The update owns its new service sets in place of the old ones; the rest stays as installed.
  KeptList next = zel::plugin::WithServiceSets(old, offered);
  // Until the update is whole, the kept list names the files of both fix levels.
  KeptList owned = zel::plugin::Union(old, next);
  if (!file.WriteKeptSets(owned)) {
    m_bUpdatedNow = false;
    return false;
  }
  zel::plugin::OwnedRetirement retirement(*this);
  bool registryFailed = false;
  for (const ServiceSet& set : kServiceSets) {
    const std::wstring& directory = directories[static_cast<int>(set.destination)];
    // A service registry file the new fix level no longer has takes its values with it first.
    if (set.kind == Kind::kRegistry) (void)retirement.TakeBackRegistryValues(old, next, false);
    if (!UpdateServiceSet(catalogue, set.section, directory, set.kind, registryFailed, owned)) {
      m_bUpdatedNow = false;
      return false; // the record keeps the old fix level, so the next upgrade offers this again
    }
  }
  if (m_dwReadError != 0) {
    Fail(L"Plug-in %s keeps its fix level: a list it needs could not be read or written, rc= %d", m_strId,
         static_cast<int>(m_dwReadError));
    m_bUpdatedNow = false;
    return false;
  }
  // What the new fix level no longer lays down goes, and the list says what the plug-in now owns.
  if (!file.WriteKeptSets(retirement.Retired(owned, next)) || !WriteRegistryRecord(pluginDir)) {
    m_bUpdatedNow = false;
    return false;
  }
  m_bUpdatedNow = !registryFailed;
  return true;
}

bool zelPlugin::OffersNewerFixLevel(const std::wstring& descriptor) {
  std::wstring value;
  if (ReadIniValue(L"Service", L"FixLevel", value, descriptor) == 0) {
    // A source without a fix level has no service update to offer; only one without a SETUP.INI
    // is not there.
    if (zel::platform::FileFinder().Probe(descriptor)) {
      Log(L"Plug-in %s is up to date: its source offers no service update", m_strId);
      m_bUpdatedNow = true;
      return false;
    }
    Fail(L"Plugin not found on Source Directory %s", m_strSourceDir);
    m_bUpdatedNow = false;
    return false;
  }
  int offered = 0;
  if (!ParseLevel(value, offered)) {
    Fail(L"Plugin %s: [Service] FixLevel=%s is not a whole number from 0 to 2147483647; the plug-in is not "
         L"updated",
         m_strId, value);
    m_bUpdatedNow = false;
    return false;
  }
  if (static_cast<std::uint32_t>(m_nFixLevel) >= static_cast<std::uint32_t>(offered)) {
    Log(L"Plug-in %s is up to date", m_strId);
    m_bUpdatedNow = true;
    return false;
  }
  m_nFixLevel = offered;
  return true;
}

bool zelPlugin::UpdateServiceSet(const std::wstring& catalogue, const std::wstring& section,
                                 const std::wstring& directory, ServiceFileKind kind, bool& registryFailed,
                                 KeptList& owned) {
  const zel::plugin::SharedUses uses(*this);
  std::wstring entry;
  for (int n = 1; ReadIniValue(m_strId, zel::plugin::NumberedKey(section, n), entry, catalogue) > 0; ++n) {
    // The catalogue is a file on the PC: what it gives back is judged again before it is used.
    if (!AcceptEntry(entry)) continue;
    entry = zel::plugin::CanonicalEntry(entry);
    const std::wstring source = m_strSourceDir + L"\\" + entry;
    const std::wstring destination = directory + L"\\" + entry;
    if (!EnsureEntryDirectories(directory, entry)) return false;
    if (kind == ServiceFileKind::kRegistry) {
      if (!ReplaceRegistryFile(entry, source, destination)) return false;
      if (!ApplyRegistryFile(destination, RegistryFileUse::kUpdate)) registryFailed = true;
      continue;
    }
    const bool shared = kind == ServiceFileKind::kShared;
    const bool holds = shared && owned.Counts(destination);
    bool foreign = false;
    if (shared && !holds && !uses.PrepareSharedUse(destination, foreign)) return false;
    if (!CopyServiceFile(source, destination)) return false;
    if (!shared) continue;
    if (!holds) {
      // Laid over a file another plug-in (or something else) uses: this plug-in becomes a user too.
      if (!uses.CountSharedUse(destination, foreign, owned)) return false;
    } else if (!zel::plugin::HasSharedUse(destination) && zel::plugin::AddSharedUse(destination) == 0) {
      // Its own earlier copy, laid down before use counts were kept: the update goes on, as the
      // file is in place, but the count it should have is said to be missing.
      Log(L"The use count of %s could not be written for plug-in %s", destination, m_strId);
    }
  }
  return true;
}

bool zelPlugin::CopyServiceFile(const std::wstring& source, const std::wstring& destination) {
  if (const pf::ErrorCode rc = pf::Sys().copyFile(source, destination, false); rc != pf::err::kSuccess) {
    Fail(L"Cannot copy %s, to %s, rc= %d", source, destination, rc);
    return false;
  }
  Log(L"File %s copied to %s", source, destination);
  return true;
}

bool zelPlugin::ReplaceRegistryFile(const std::wstring& entry, const std::wstring& source,
                                    const std::wstring& destination) {
  const std::wstring staged = destination + kStagedSuffix;
  if (const pf::ErrorCode rc = pf::Sys().copyFile(source, staged, false); rc != pf::err::kSuccess) {
    Fail(L"Cannot copy %s, to %s, rc= %d", source, destination, rc);
    Log(L"The registry file %s and the values it set are kept", destination);
    (void)pf::Sys().deleteFile(staged); // a partial copy; missing when nothing was written
    return false;
  }
  // A file the update may not import is refused before the old one's values go.
  if (!CheckUnappliedRegistryFile(staged, destination, false)) {
    Log(L"The registry file %s and the values it set are kept", destination);
    (void)pf::Sys().deleteFile(staged);
    return false;
  }
  RemovePreviousValues(entry);
  const pf::ErrorCode rc = pf::Sys().copyFile(staged, destination, false);
  (void)pf::Sys().deleteFile(staged); // left behind, it would keep the uninstall from removing the directory
  if (rc != pf::err::kSuccess) {
    Fail(L"Cannot copy %s, to %s, rc= %d", staged, destination, rc);
    return false;
  }
  Log(L"File %s copied to %s", source, destination);
  return true;
}
