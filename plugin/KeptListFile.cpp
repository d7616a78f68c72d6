#include "plugin/KeptListFile.h"

#include <cwchar>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/SafeNames.h"
#include "plugin/SharedFiles.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

namespace zel::plugin {

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kLanguagesKey = L"MRIDirectory";
constexpr const wchar_t* kCountKey = L"Count";
constexpr const wchar_t* kLegacyKey = L"LegacyRegistry";
constexpr const wchar_t* kCountedSet = L"Counted Files";
// A value read back this long may have been cut (ReadIniValue's buffer): it names no file for sure.
constexpr std::size_t kLongestValue = 259;

} // namespace

std::wstring KeptListFile::KeptListPath() const {
  return m_plugin.ExpectedInstallPath() + L"\\" + zelPlugin::kKeptCatalogueName;
}

std::wstring KeptListFile::CountedFilesSection() const { return m_plugin.GetId() + L" " + kCountedSet; }

OwnedPlaces KeptListFile::Places() const {
  return {m_plugin.ExpectedInstallPath(), pf::Sys().systemDirectory(), g_strInstallPath + L"\\Shared",
          g_strInstallPath, m_plugin.GetId()};
}

bool KeptListFile::ReadKeptList(const std::wstring& file, KeptList& list, bool withCounts) const {
  list = {};
  wchar_t probe[4] = {};
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::ReadProfileSection(m_plugin.GetId().c_str(), probe, 4, file, &error) == 0) {
    // A list that is there but cannot be read is not an empty one: what it names would be lost.
    if (error != pf::err::kSuccess && error != pf::err::kFileNotFound && error != pf::err::kPathNotFound &&
        error != pf::err::kMoreData) {
      Log(L"Cannot read section %s of %s, rc= %d", m_plugin.GetId(), file, static_cast<int>(error));
      if (m_plugin.m_dwReadError == 0) m_plugin.m_dwReadError = error;
    }
    // The uses it counted stay counted, even where the sets are not (yet) listed.
    std::wstring count;
    if (withCounts && m_plugin.ReadIniValue(CountedFilesSection(), kCountKey, count, file) > 0)
      ReadCountedFiles(file, list);
    return false;
  }
  std::wstring entry;
  for (const KeptSet& set : kKeptSets) {
    std::vector<std::wstring>& entries = list.sets[set.name];
    for (int n = 1; m_plugin.ReadIniValue(m_plugin.GetId(), NumberedKey(set.name, n), entry, file) > 0; ++n) {
      // The list is a file anyone with rights in the plug-in directory may edit.
      if (!m_plugin.AcceptEntry(entry)) continue;
      const std::wstring canonical = CanonicalEntry(entry);
      if (!canonical.empty()) (void)AddOnce(entries, canonical);
    }
  }
  list.languages = RecordedLanguages(file);
  if (withCounts) {
    ReadCountedFiles(file, list);
    m_plugin.m_bOwnedListsKept = !list.legacyRegistry;
  }
  return true;
}

void KeptListFile::ReadCountedFiles(const std::wstring& file, KeptList& list) const {
  const std::wstring section = CountedFilesSection();
  std::wstring value;
  if (m_plugin.ReadIniValue(section, kCountKey, value, file) == 0) {
    // A list kept before counts were recorded: its install counted every shared file it listed,
    // and may have imported registry files before what an import adds was recorded.
    list.legacyRegistry = true;
    for (const OwnedFile& owned : OwnedFiles(list, Places())) {
      if (IsSharedPlace(owned.set->place)) (void)AddOnce(list.counted, owned.path);
    }
    return;
  }
  list.legacyRegistry = m_plugin.ReadIniValue(section, kLegacyKey, value, file) > 0 && value == L"1";
  (void)m_plugin.ReadIniValue(section, kCountKey, value, file);
  const int count = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
  for (int n = 1; n <= count; ++n) {
    if (m_plugin.ReadIniValue(section, NumberedKey(L"File", n), value, file) == 0) break;
    if (value.size() >= kLongestValue) {
      Log(L"Plugin %s: the counted file %s of %s may be cut short and is ignored", m_plugin.GetId(), value,
          file);
      continue;
    }
    (void)AddOnce(list.counted, value);
  }
}

bool KeptListFile::WriteKeptSets(const KeptList& list) const {
  const std::wstring kept = KeptListPath();
  pf::ErrorCode error = pf::err::kSuccess;
  bool written = true;
  const auto write = [&](const std::wstring& section, const std::wstring& key, const wchar_t* value) {
    if (!written) return;
    written = pf::Sys().writeProfileString(section.c_str(), key.c_str(), value, kept, &error);
  };
  std::wstring value;
  for (const KeptSet& set : kKeptSets) {
    const std::vector<std::wstring>& entries = list.Entries(set.name);
    int n = 1;
    for (; n <= static_cast<int>(entries.size()); ++n)
      write(m_plugin.GetId(), NumberedKey(set.name, n), entries[n - 1].c_str());
    // What an earlier list numbered past the new end is no longer the plug-in's.
    for (; written && m_plugin.ReadIniValue(m_plugin.GetId(), NumberedKey(set.name, n), value, kept) > 0; ++n)
      write(m_plugin.GetId(), NumberedKey(set.name, n), nullptr);
  }
  std::wstring languages;
  for (const std::wstring& language : list.languages)
    languages += (languages.empty() ? L"" : L",") + language;
  write(m_plugin.GetId(), kLanguagesKey, languages.c_str());
  if (!written) {
    m_plugin.Fail(L"Cannot write the list of what plug-in %s owns to %s, rc= %d", m_plugin.GetId(), kept,
                  static_cast<int>(error));
    return false;
  }
  return WriteCountedFiles(list);
}

bool KeptListFile::WriteCountedFiles(const KeptList& list) const {
  const std::wstring kept = KeptListPath();
  const std::wstring section = CountedFilesSection();
  pf::ErrorCode error = pf::err::kSuccess;
  // Written over the list before in place, the count last: a run that stops between two writes
  // leaves a list that reads as the one before or the one after (each file once), never as a list
  // from before counts were kept.
  bool written = true;
  for (std::size_t n = 0; written && n < list.counted.size(); ++n)
    written =
        pf::Sys().writeProfileString(section.c_str(), NumberedKey(L"File", static_cast<int>(n + 1)).c_str(),
                                     list.counted[n].c_str(), kept, &error);
  std::wstring value;
  if (written && (list.legacyRegistry || m_plugin.ReadIniValue(section, kLegacyKey, value, kept) > 0))
    written = pf::Sys().writeProfileString(section.c_str(), kLegacyKey, list.legacyRegistry ? L"1" : nullptr,
                                           kept, &error);
  if (written)
    written = pf::Sys().writeProfileString(section.c_str(), kCountKey,
                                           std::to_wstring(list.counted.size()).c_str(), kept, &error);
  // Entries past the count are never read; they go so that the list says no more than it means.
  for (int n = static_cast<int>(list.counted.size()) + 1;
       written && m_plugin.ReadIniValue(section, NumberedKey(L"File", n), value, kept) > 0; ++n)
    written =
        pf::Sys().writeProfileString(section.c_str(), NumberedKey(L"File", n).c_str(), nullptr, kept, &error);
  if (!written)
    m_plugin.Fail(L"Cannot write the list of the files plug-in %s counted to %s, rc= %d", m_plugin.GetId(),
                  kept, static_cast<int>(error));
  return written;
}

std::vector<std::wstring> KeptListFile::RecordedLanguages(const std::wstring& catalogue) const {
  std::vector<std::wstring> languages;
  if (catalogue.empty()) return languages;
  std::wstring list;
  m_plugin.ReadIniValue(m_plugin.GetId(), L"MRIDirectory", list, catalogue);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(L',', start);
    if (end == std::wstring::npos) end = list.size();
    const std::wstring name = list.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue; // a run of commas is one separator
    // The list is a file anyone may edit: a name must stay one directory below the install path.
    if (!IsSafeLanguageName(name)) {
      Log(L"Plugin %s: language directory %s is not a plain directory name and is ignored", m_plugin.GetId(),
          name);
      continue;
    }
    languages.push_back(name);
  }
  return languages;
}

} // namespace zel::plugin
