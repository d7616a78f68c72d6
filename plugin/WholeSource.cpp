// A plug-in is laid down whole or not at all. Copying set by set and failing at the end would leave
// half a plug-in behind (its directory, some files, counted shared files, imported registry files)
// for a mistake in the vendor's SETUP.INI that can be seen before the first copy: an entry the
// read refused, or a file the source does not hold. So both are looked for first, every one of
// them logged, and the install or service update ends before it lays anything down.
#include <vector>

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kInstallSets[] = {L"Base Files", L"System Files", L"Shared Files", L"Core Files",
                                           L"Registry Files"};
constexpr const wchar_t* kServicePrefix = L"Service ";

bool IsServiceSection(const std::wstring& section) { return section.starts_with(kServicePrefix); }

} // namespace

bool zelPlugin::IsSourceWhole(const std::wstring& catalogue, bool service) const {
  bool whole = true;
  for (const RefusedEntry& refused : m_refusedEntries) {
    if (IsServiceSection(refused.section) != service) continue;
    Log(L"Plugin %s: [%s] %d=%s %s", m_strId, refused.section, refused.number, refused.entry,
        refused.leadsOut ? L"leads out of its directory" : L"is not a usable file name");
    whole = false;
  }
  for (const wchar_t* set : kInstallSets) {
    const std::wstring section = service ? kServicePrefix + std::wstring(set) : std::wstring(set);
    if (!IsListedSetInSource(catalogue, section, {m_strSourceDir})) whole = false;
  }
  // A service update lays down no language file.
  if (!service && !AreLanguageSetsInSource(catalogue)) whole = false;
  if (!whole) {
    Fail(L"Plug-in %s is not %s: its source does not hold every file its SETUP.INI lists; nothing of it is "
         L"laid down",
         m_strId, service ? L"updated" : L"installed");
  }
  return whole;
}

// Every language lays down the MRI and help files, and its own Java set.
bool zelPlugin::AreLanguageSetsInSource(const std::wstring& catalogue) const {
  std::vector<std::wstring> directories;
  for (const zelPlugInMRI& language : m_MRIList)
    directories.push_back(m_strSourceDir + L"\\" + language.GetDirName());
  // Without a language nothing of these sets is laid down.
  if (directories.empty()) return true;
  bool whole = IsListedSetInSource(catalogue, L"MRI Files", directories);
  if (!IsListedSetInSource(catalogue, L"Help Files", directories)) whole = false;
  if (!m_bUsesJava) return whole;
  std::size_t at = 0;
  for (const zelPlugInMRI& language : m_MRIList) {
    if (!IsListedSetInSource(catalogue, L"Java " + language.GetDirName(), {directories[at++]})) whole = false;
  }
  return whole;
}

// The entries are judged as the catalogue gives them back, which is how the copies will use them.
bool zelPlugin::IsListedSetInSource(const std::wstring& catalogue, const std::wstring& section,
                                    const std::vector<std::wstring>& directories) const {
  bool whole = true;
  std::wstring entry;
  for (int n = 1; ReadIniValue(m_strId, zel::plugin::NumberedKey(section, n), entry, catalogue) > 0; ++n) {
    if (!AcceptEntry(entry)) {
      whole = false;
      continue;
    }
    for (const std::wstring& directory : directories) {
      if (!IsInSource(directory + L"\\" + entry, section)) whole = false;
    }
  }
  return whole;
}

bool zelPlugin::IsInSource(const std::wstring& path, const std::wstring& section) const {
  pf::FileFinder finder;
  if (!finder.Probe(path)) {
    Log(L"Plugin %s: %s of [%s] is not in its source, rc= %d", m_strId, path, section,
        static_cast<int>(finder.LastError()));
    return false;
  }
  if (finder.IsDirectory()) {
    Log(L"Plugin %s: %s of [%s] is a directory, not a file", m_strId, path, section);
    return false;
  }
  return true;
}
