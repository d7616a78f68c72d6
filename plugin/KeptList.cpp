/*
 * Lookups and merges over a kept list. OwnedFiles walks kKeptSets in order and turns each entry
 * into a full path with OwnedPlaces. A language set yields one path per recorded language, and a
 * path seen before, compared without regard to case, keeps its first set. Union and
 * WithServiceSets copy a list, then add to it or replace parts of it. Names are added through
 * AddOnce, so each one is held once whatever its case.
 */
#include "plugin/KeptList.h"

#include <algorithm>

#include "platform/Text.h"

namespace zel::plugin {
namespace {

// Keeps the order of `names`, and also drops repeats within `more`.
void AddAll(std::vector<std::wstring>& names, const std::vector<std::wstring>& more) {
  for (const std::wstring& name : more) (void)AddOnce(names, name);
}

} // namespace

const std::vector<std::wstring>& KeptList::Entries(const std::wstring& set) const {
  // A static empty vector, so the reference returned for a missing set stays valid; the lookup
  // never inserts into `sets`.
  static const std::vector<std::wstring> kNone;
  const auto found = sets.find(set);
  return found == sets.end() ? kNone : found->second;
}

bool KeptList::Counts(const std::wstring& path) const { return HoldsName(counted, path); }

std::wstring OwnedPlaces::Directory(SetPlace place) const {
  switch (place) {
  case SetPlace::kPlugin: return plugin;
  case SetPlace::kSystem: return system;
  case SetPlace::kShared: return shared;
  // A language set has no single directory; OwnedFiles asks LanguageDirectory instead.
  case SetPlace::kLanguage: break;
  }
  return {};
}

std::wstring OwnedPlaces::LanguageDirectory(const std::wstring& language) const {
  // For example, installPath L"C:\\Client", language L"EN" and id L"P1" give
  // L"C:\\Client\\EN\\P1".
  return installPath + L"\\" + language + L"\\" + id;
}

std::vector<OwnedFile> OwnedFiles(const KeptList& list, const OwnedPlaces& places) {
  std::vector<OwnedFile> files;
  const auto add = [&](const std::wstring& path, const KeptSet& set, const std::wstring& entry) {
    // `&set` points into kKeptSets, which lives for the whole program.
    if (!HoldsPath(files, path)) files.push_back({path, &set, entry});
  };
  for (const KeptSet& set : kKeptSets) {
    for (const std::wstring& entry : list.Entries(set.name)) {
      if (set.place != SetPlace::kLanguage) {
        add(places.Directory(set.place) + L"\\" + entry, set, entry);
        continue;
      }
      // A language set adds nothing while `list.languages` is empty.
      for (const std::wstring& language : list.languages)
        add(places.LanguageDirectory(language) + L"\\" + entry, set, entry);
    }
  }
  return files;
}

bool HoldsPath(const std::vector<OwnedFile>& files, const std::wstring& path) {
  return std::any_of(files.begin(), files.end(),
                     [&](const OwnedFile& file) { return text::EqualsNoCase(file.path, path); });
}

KeptList Union(const KeptList& a, const KeptList& b) {
  KeptList both = a;
  for (const KeptSet& set : kKeptSets) {
    const std::vector<std::wstring>& more = b.Entries(set.name);
    // The check keeps `operator[]` from adding an empty entry for a set that `b` lacks.
    if (!more.empty()) AddAll(both.sets[set.name], more);
  }
  AddAll(both.languages, b.languages);
  AddAll(both.counted, b.counted);
  both.legacyRegistry = a.legacyRegistry || b.legacyRegistry;
  return both;
}

KeptList WithServiceSets(const KeptList& list, const KeptList& service) {
  KeptList updated = list;
  for (const KeptSet& set : kKeptSets) {
    // This replaces the set rather than merging it: a service set that `service` lacks becomes
    // empty. Sets that are not service sets stay as they were.
    if (set.service) updated.sets[set.name] = service.Entries(set.name);
  }
  return updated;
}

bool HoldsName(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::wstring& held) { return text::EqualsNoCase(held, name); });
}

bool AddOnce(std::vector<std::wstring>& names, const std::wstring& name) {
  if (HoldsName(names, name)) return false;
  names.push_back(name);
  return true;
}

} // namespace zel::plugin
