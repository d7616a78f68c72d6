// The list of what the plug-in owns, as kept in its directory (plugin/KeptList.h): read, written,
// and what it names taken away. The list is written before any of what it adds is laid down and
// shortened only once what it drops is gone, so that a run that stops half way leaves a list that
// still names everything on the PC.
#include <cwchar>
#include <map>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/EclipseFiles.h"
#include "plugin/KeptList.h"
#include "plugin/SafeNames.h"
#include "plugin/SharedFiles.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace pf = zel::platform;
using zel::plugin::KeptList;
using zel::plugin::KeptSet;
using zel::plugin::NumberedKey;
using zel::plugin::OwnedFile;

namespace {

constexpr const wchar_t* kLanguagesKey = L"MRIDirectory";
constexpr const wchar_t* kCountKey = L"Count";
constexpr const wchar_t* kLegacyKey = L"LegacyRegistry";
constexpr const wchar_t* kCountedSet = L"Counted Files";
constexpr const wchar_t* kHelpKey = L"Software\\Microsoft\\Windows\\Help";
// A value read back this long may have been cut (ReadIniValue's buffer): it names no file for sure.
constexpr std::size_t kLongestValue = 259;

bool IsMissing(pf::ErrorCode rc) { return rc == pf::err::kFileNotFound || rc == pf::err::kPathNotFound; }

} // namespace

std::wstring zelPlugin::KeptListPath() const { return ExpectedInstallPath() + L"\\" + kKeptCatalogueName; }

std::wstring zelPlugin::CountedFilesSection() const { return m_strId + L" " + kCountedSet; }

zel::plugin::OwnedPlaces zelPlugin::Places() const {
  return {ExpectedInstallPath(), pf::Sys().systemDirectory(), g_strInstallPath + L"\\Shared", g_strInstallPath, m_strId};
}

bool zelPlugin::ReadKeptList(const std::wstring& file, KeptList& list, bool withCounts) const {
  list = {};
  wchar_t probe[4] = {};
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::ReadProfileSection(m_strId.c_str(), probe, 4, file, &error) == 0) {
    // A list that is there but cannot be read is not an empty one: what it names would be lost.
    if (error != pf::err::kSuccess && error != pf::err::kFileNotFound && error != pf::err::kPathNotFound &&
        error != pf::err::kMoreData) {
      Log(L"Cannot read section %s of %s, rc= %d", m_strId, file, static_cast<int>(error));
      if (m_dwReadError == 0) m_dwReadError = error;
    }
    // The uses it counted stay counted, even where the sets are not (yet) listed.
    std::wstring count;
    if (withCounts && ReadIniValue(CountedFilesSection(), kCountKey, count, file) > 0) ReadCountedFiles(file, list);
    return false;
  }
  std::wstring entry;
  for (const KeptSet& set : zel::plugin::kKeptSets) {
    std::vector<std::wstring>& entries = list.sets[set.name];
    for (int n = 1; ReadIniValue(m_strId, NumberedKey(set.name, n), entry, file) > 0; ++n) {
      // The list is a file anyone with rights in the plug-in directory may edit.
      if (!AcceptEntry(entry)) continue;
      const std::wstring canonical = zel::plugin::CanonicalEntry(entry);
      if (!canonical.empty()) (void)zel::plugin::AddOnce(entries, canonical);
    }
  }
  list.languages = RecordedLanguages(file);
  if (withCounts) {
    ReadCountedFiles(file, list);
    m_bOwnedListsKept = !list.legacyRegistry;
  }
  return true;
}

void zelPlugin::ReadCountedFiles(const std::wstring& file, KeptList& list) const {
  const std::wstring section = CountedFilesSection();
  std::wstring value;
  if (ReadIniValue(section, kCountKey, value, file) == 0) {
    // A list kept before counts were recorded: its install counted every shared file it listed,
    // and may have imported registry files before what an import adds was recorded.
    list.legacyRegistry = true;
    for (const OwnedFile& owned : zel::plugin::OwnedFiles(list, Places())) {
      if (zel::plugin::IsSharedPlace(owned.set->place)) (void)zel::plugin::AddOnce(list.counted, owned.path);
    }
    return;
  }
  list.legacyRegistry = ReadIniValue(section, kLegacyKey, value, file) > 0 && value == L"1";
  (void)ReadIniValue(section, kCountKey, value, file);
  const int count = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
  for (int n = 1; n <= count; ++n) {
    if (ReadIniValue(section, NumberedKey(L"File", n), value, file) == 0) break;
    if (value.size() >= kLongestValue) {
      Log(L"Plugin %s: the counted file %s of %s may be cut short and is ignored", m_strId, value, file);
      continue;
    }
    (void)zel::plugin::AddOnce(list.counted, value);
  }
}

bool zelPlugin::WriteKeptSets(const KeptList& list) const {
  const std::wstring kept = KeptListPath();
  pf::ErrorCode error = pf::err::kSuccess;
  bool written = true;
  const auto write = [&](const std::wstring& section, const std::wstring& key, const wchar_t* value) {
    if (!written) return;
    written = pf::Sys().writeProfileString(section.c_str(), key.c_str(), value, kept, &error);
  };
  std::wstring value;
  for (const KeptSet& set : zel::plugin::kKeptSets) {
    const std::vector<std::wstring>& entries = list.Entries(set.name);
    int n = 1;
    for (; n <= static_cast<int>(entries.size()); ++n) write(m_strId, NumberedKey(set.name, n), entries[n - 1].c_str());
    // What an earlier list numbered past the new end is no longer the plug-in's.
    for (; written && ReadIniValue(m_strId, NumberedKey(set.name, n), value, kept) > 0; ++n)
      write(m_strId, NumberedKey(set.name, n), nullptr);
  }
  std::wstring languages;
  for (const std::wstring& language : list.languages) languages += (languages.empty() ? L"" : L",") + language;
  write(m_strId, kLanguagesKey, languages.c_str());
  if (!written) {
    Fail(L"Cannot write the list of what plug-in %s owns to %s, rc= %d", m_strId, kept, static_cast<int>(error));
    return false;
  }
  return WriteCountedFiles(list);
}

bool zelPlugin::WriteCountedFiles(const KeptList& list) const {
  const std::wstring kept = KeptListPath();
  const std::wstring section = CountedFilesSection();
  pf::ErrorCode error = pf::err::kSuccess;
  // Written over the list before in place, the count last: a run that stops between two writes
  // leaves a list that reads as the one before or the one after (each file once), never as a list
  // from before counts were kept.
  bool written = true;
  for (std::size_t n = 0; written && n < list.counted.size(); ++n)
    written = pf::Sys().writeProfileString(section.c_str(), NumberedKey(L"File", static_cast<int>(n + 1)).c_str(),
                                           list.counted[n].c_str(), kept, &error);
  std::wstring value;
  if (written && (list.legacyRegistry || ReadIniValue(section, kLegacyKey, value, kept) > 0))
    written = pf::Sys().writeProfileString(section.c_str(), kLegacyKey, list.legacyRegistry ? L"1" : nullptr, kept,
                                           &error);
  if (written)
    written = pf::Sys().writeProfileString(section.c_str(), kCountKey, std::to_wstring(list.counted.size()).c_str(),
                                           kept, &error);
  // Entries past the count are never read; they go so that the list says no more than it means.
  for (int n = static_cast<int>(list.counted.size()) + 1;
       written && ReadIniValue(section, NumberedKey(L"File", n), value, kept) > 0; ++n)
    written = pf::Sys().writeProfileString(section.c_str(), NumberedKey(L"File", n).c_str(), nullptr, kept, &error);
  if (!written)
    Fail(L"Cannot write the list of the files plug-in %s counted to %s, rc= %d", m_strId, kept, static_cast<int>(error));
  return written;
}

bool zelPlugin::RetireOwned(const KeptList& old, KeptList& next, Retirement why) {
  bool complete = true;
  KeptList held = old;
  const zel::plugin::OwnedPlaces places = Places();
  const std::vector<OwnedFile> kept = zel::plugin::OwnedFiles(next, places);
  const std::vector<std::wstring>& helpKept = next.Entries(L"Help Files");
  // The sub-directories an entry named, below the directory of its set, go once they are empty.
  std::map<std::wstring, std::vector<std::wstring>> subdirectories;
  for (const OwnedFile& owned : zel::plugin::OwnedFiles(old, places)) {
    if (zel::plugin::HoldsPath(kept, owned.path)) continue;
    if (why == Retirement::kDropped)
      Log(L"File %s is no longer part of plug-in %s and is removed", owned.path, m_strId);
    if (owned.set->help && !zel::plugin::HoldsName(helpKept, owned.entry)) {
      CinReg help(kHelpKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
      if (const pf::ErrorCode rc = help.DeleteValue(owned.entry); rc != pf::err::kSuccess && !IsMissing(rc)) {
        Fail(L"Unable to delete the help value %s of plug-in %s, rc=%d", owned.entry, m_strId, rc);
        complete = false;
      }
    }
    if (!RemoveOwnedFile(owned, held)) complete = false;
    if (owned.entry.find(L'\\') != std::wstring::npos)
      subdirectories[owned.path.substr(0, owned.path.size() - owned.entry.size() - 1)].push_back(owned.entry);
  }
  for (const auto& [directory, entries] : subdirectories) {
    for (const std::wstring& subdirectory : zel::plugin::ListedDirectories(entries)) {
      const std::wstring path = directory + L"\\" + subdirectory;
      // One that still holds something is someone else's too, or the next version's.
      if (const pf::ErrorCode rc = pf::Sys().removeDirectory(path);
          rc != pf::err::kSuccess && rc != pf::err::kDirNotEmpty && !IsMissing(rc))
        Log(L"Unable to remove the %s directory, ErrorCode: %d", path, rc);
    }
  }
  for (const std::wstring& language : old.languages) {
    if (zel::plugin::HoldsName(next.languages, language)) continue;
    const std::wstring directory = places.LanguageDirectory(language);
    // A language without files of the plug-in never had its directory made.
    if (const pf::ErrorCode rc = pf::Sys().removeDirectory(directory); rc != pf::err::kSuccess && !IsMissing(rc))
      Log(L"Unable to remove the %s directory, ErrorCode: %d", directory, rc);
  }
  // A count of a file the plug-in no longer lists has no removal left to give it back.
  next.counted = held.counted;
  std::erase_if(next.counted, [&](const std::wstring& path) { return !zel::plugin::HoldsPath(kept, path); });
  return complete;
}

KeptList zelPlugin::Retired(const KeptList& owned, KeptList next) {
  if (RetireOwned(owned, next, Retirement::kDropped)) return next;
  // What could not be removed stays listed, so that the plug-in's removal tries it again; the uses
  // given back are not listed again.
  KeptList left = zel::plugin::Union(next, owned);
  left.counted = next.counted;
  return left;
}

bool zelPlugin::TakeBackRegistryValues(const KeptList& old, const KeptList& next, bool all) {
  bool complete = true;
  for (const KeptSet& set : zel::plugin::kKeptSets) {
    if (!set.registry) continue;
    for (const std::wstring& entry : old.Entries(set.name)) {
      if (all || !zel::plugin::HoldsName(next.Entries(set.name), entry)) {
        if (!RemovePreviousValues(entry)) complete = false;
      }
    }
  }
  return complete;
}

bool zelPlugin::RemoveOwnedFile(const OwnedFile& owned, KeptList& held) const {
  if (!zel::plugin::IsSharedPlace(owned.set->place)) return DeleteOwnedFile(owned.path);
  // A shared file the plug-in never counted is someone else's to remove.
  if (held.Counts(owned.path)) return GiveBackSharedUse(owned.path, held);
  Log(L"File %s is not counted for plug-in %s and stays", owned.path, m_strId);
  return true;
}
