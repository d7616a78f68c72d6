#pragma once
// What a plug-in owns on the PC, as the list kept in its directory says (PLUGIN.INI: section
// [<id>] with the twelve file sets and "MRIDirectory", section [<id> Counted Files] with the
// shared files whose use it counted). Every install, service update, repair and upgrade brings
// that list to what the plug-in then owns, and every removal works from it, never from a source.
// Entries are canonical (CanonicalEntry); paths and names compare without regard to case, as
// Windows compares them.
#include <array>
#include <map>
#include <string>
#include <vector>

namespace zel::plugin {

enum class SetPlace {
  kPlugin,   // the plug-in's directory
  kSystem,   // the system directory, shared with everyone
  kShared,   // <install path>\Shared, shared with every plug-in
  kLanguage, // <install path>\<language>\<id>, once per language
};

struct KeptSet {
  const wchar_t* name;
  SetPlace place;
  bool registry; // a registry file: the values its import added are the plug-in's too
  bool help;     // each entry is also a value of the help key
  bool service;  // laid down by a service update
};

// The twelve sets, in the order their files are taken away: registry files first, so that their
// values go even when the same file is listed in another set as well.
inline constexpr std::array<KeptSet, 12> kKeptSets = {{
    {L"Registry Files", SetPlace::kPlugin, true, false, false},
    {L"Service Registry Files", SetPlace::kPlugin, true, false, true},
    {L"Base Files", SetPlace::kPlugin, false, false, false},
    {L"System Files", SetPlace::kSystem, false, false, false},
    {L"Shared Files", SetPlace::kShared, false, false, false},
    {L"Core Files", SetPlace::kSystem, false, false, false},
    {L"MRI Files", SetPlace::kLanguage, false, false, false},
    {L"Help Files", SetPlace::kLanguage, false, true, false},
    {L"Service Base Files", SetPlace::kPlugin, false, false, true},
    {L"Service System Files", SetPlace::kSystem, false, false, true},
    {L"Service Shared Files", SetPlace::kShared, false, false, true},
    {L"Service Core Files", SetPlace::kSystem, false, false, true},
}};

// Whether a set lays its files where others' files lie: each is counted, never simply deleted.
inline bool IsSharedPlace(SetPlace place) { return place == SetPlace::kSystem || place == SetPlace::kShared; }

struct KeptList {
  std::map<std::wstring, std::vector<std::wstring>> sets; // by set name; a missing set is empty
  std::vector<std::wstring> languages;                    // language directory names
  std::vector<std::wstring> counted;                      // full paths of the files it counted
  // Some of its registry files were imported before the list of what an import adds was kept:
  // their values can only be taken back by their removal form.
  bool legacyRegistry = false;

  const std::vector<std::wstring>& Entries(const std::wstring& set) const;
  bool Counts(const std::wstring& path) const;
};

// Where the sets lay their files down.
struct OwnedPlaces {
  std::wstring plugin;      // the plug-in's directory
  std::wstring system;      // the system directory
  std::wstring shared;      // <install path>\Shared
  std::wstring installPath; // the client's install path (languages lie below it)
  std::wstring id;

  std::wstring Directory(SetPlace place) const;
  std::wstring LanguageDirectory(const std::wstring& language) const;
};

// One file a list lays down.
struct OwnedFile {
  std::wstring path;
  const KeptSet* set;
  std::wstring entry;
};

// Every file `list` names, in the order of kKeptSets, each path once (under the first set that
// names it).
std::vector<OwnedFile> OwnedFiles(const KeptList& list, const OwnedPlaces& places);

// Whether `files` holds `path`.
bool HoldsPath(const std::vector<OwnedFile>& files, const std::wstring& path);

// `a` with what `b` has besides: every set, the languages and the counted files, each once.
KeptList Union(const KeptList& a, const KeptList& b);

// `list` with its service sets taken from `service` (the sets a service update lays down now).
KeptList WithServiceSets(const KeptList& list, const KeptList& service);

// Whether `names` holds `name` (without regard to case).
bool HoldsName(const std::vector<std::wstring>& names, const std::wstring& name);

// Adds `name` to `names` unless it holds it (without regard to case); true when added.
bool AddOnce(std::vector<std::wstring>& names, const std::wstring& name);

} // namespace zel::plugin
