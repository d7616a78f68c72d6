// The file sets of a plug-in into the catalogue, and the space they need.
#include <algorithm>
#include <vector>

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;
using zel::plugin::NumberedKey;

namespace {

constexpr const wchar_t* kFileSets[] = {L"Base Files", L"System Files", L"Shared Files", L"Core Files",
                                        L"Registry Files"};

// A file's size as the tool counts it: the low 32 bits of what the file system reports.
std::uint32_t LowSize(const pf::FileFinder& finder) { return static_cast<std::uint32_t>(finder.FileSize()); }

// Whether `key` is the name a list read of 1, 2, ... asked for before `stop`: "1" to "<stop - 1>",
// written as std::to_wstring writes them ("01" is not "1").
bool IsNumberBelow(const std::wstring& key, int stop) {
  if (key.empty() || key.size() > 9 || key[0] == L'0') return false;
  int number = 0;
  for (wchar_t c : key) {
    if (c < L'0' || c > L'9') return false;
    number = number * 10 + (c - L'0');
  }
  return number < stop;
}

} // namespace

std::uint32_t zelPlugin::GetRequiredSpace() const { return m_dwMRISize + m_dwFilesSize; }

void zelPlugin::ReadLanguageFiles(const std::wstring& descriptor, const std::wstring& catalogue) {
  m_bLanguageProblem = true;
  if (!DetectLanguages()) {
    Log(L"Plugin %s has language dependencies", m_strId);
    ReportLanguageRefusal();
    return;
  }
  m_bLanguageProblem = false;
  // Every language lays down the same lists: they are read, judged and logged once.
  const std::vector<SetEntry> mri = ReadSetEntries(descriptor, L"MRI Files");
  const std::vector<SetEntry> help = ReadSetEntries(descriptor, L"Help Files");
  std::wstring directories;
  for (const zelPlugInMRI& language : m_MRIList) {
    const std::wstring& name = language.GetDirName();
    const std::wstring dir = m_strSourceDir + L"\\" + name;
    std::uint32_t total = ReadLanguageSet(catalogue, L"MRI Files", mri, dir);
    total += ReadLanguageSet(catalogue, L"Help Files", help, dir);
    if (m_bUsesJava) total += ReadJavaSet(descriptor, catalogue, name);
    // Only what exceeds the language's own declaration needs space of the plug-in's.
    if (static_cast<std::int64_t>(total) > language.GetSize()) m_dwMRISize += total + kSizeAllowance;
    if (!directories.empty()) directories += L',';
    directories += name;
  }
  Mirror(catalogue, L"MRIDirectory", directories);
}

// A refused entry is not listed, but the plug-in is not whole without its file: the entry is kept
// so that the install (or the service update of its set) refuses the plug-in before it lays down
// anything, rather than leaving out one file.
bool zelPlugin::AcceptSetEntry(const std::wstring& section, int number, const std::wstring& entry) {
  zel::plugin::EntryCheck check = zel::plugin::CheckFileEntry(entry);
  // "." or ".\" names the directory itself, not a file of it.
  if (check == zel::plugin::EntryCheck::kSafe && zel::plugin::CanonicalEntry(entry).empty())
    check = zel::plugin::EntryCheck::kUnusable;
  if (check == zel::plugin::EntryCheck::kSafe) return true;
  const bool leadsOut = check == zel::plugin::EntryCheck::kLeadsOut;
  Log(L"Plugin %s: [%s] %d=%s %s; the plug-in cannot be %s", m_strId, section, number, entry,
      leadsOut ? L"leads out of its directory" : L"is not a usable file name",
      section.starts_with(L"Service ") ? L"updated" : L"installed");
  m_refusedEntries.push_back({section, number, entry, leadsOut});
  return false;
}

// The catalogue numbers what it lists 1, 2, ... without a gap, whatever was refused between: every
// reader of the lists (install, service update, uninstall, the copy the install keeps) reads a
// list up to its first missing number, and a gap left by a refusal would end all of them early.
std::vector<zelPlugin::SetEntry> zelPlugin::ReadSetEntries(const std::wstring& descriptor,
                                                           const std::wstring& section) {
  std::erase_if(m_refusedEntries, [&](const RefusedEntry& refused) { return refused.section == section; });
  std::vector<SetEntry> accepted;
  std::wstring entry;
  int n = 1;
  for (; ReadIniValue(section, std::to_wstring(n), entry, descriptor) > 0; ++n) {
    // Listed in the form Windows lays the file down by ("x.dll." is "x.dll"), so that every list,
    // count and comparison names it alike.
    if (AcceptSetEntry(section, n, entry)) accepted.push_back({n, zel::plugin::CanonicalEntry(entry)});
  }
  LogUnreadEntries(descriptor, section, n);
  return accepted;
}

// A list ends at its first missing number, as it always has; what the vendor numbered past that
// is named, so that a gap does not drop files without a word.
void zelPlugin::LogUnreadEntries(const std::wstring& descriptor, const std::wstring& section,
                                 int stop) const {
  std::vector<wchar_t> keys(1024);
  std::uint32_t length = 0;
  pf::ErrorCode error = pf::err::kSuccess;
  // A key list that does not fit comes back cut (size - 2): read it again with more room.
  for (;;) {
    length = pf::Sys().getProfileString(section.c_str(), nullptr, L"", keys.data(),
                                        static_cast<std::uint32_t>(keys.size()), descriptor, &error);
    if (length + 2 < keys.size()) break;
    keys.resize(keys.size() * 2);
  }
  if (error != pf::err::kSuccess && error != pf::err::kFileNotFound && error != pf::err::kPathNotFound &&
      error != pf::err::kMoreData) {
    Log(L"Cannot read the keys of section %s in %s, rc= %d", section, descriptor, static_cast<int>(error));
    return;
  }
  std::wstring value;
  for (std::size_t at = 0; at < length;) {
    const std::wstring key(keys.data() + at);
    at += key.size() + 1;
    if (IsNumberBelow(key, stop) || ReadIniValue(section, key, value, descriptor) == 0) continue;
    Log(L"Plugin %s: [%s] %s=%s is not read: the numbering of [%s] stops at %d", m_strId, section, key, value,
        section, stop);
  }
}

std::uint32_t zelPlugin::ReadLanguageSet(const std::wstring& catalogue, const std::wstring& section,
                                         const std::vector<SetEntry>& entries, const std::wstring& dir) {
  std::uint32_t total = 0;
  pf::FileFinder finder;
  int listed = 0;
  for (const SetEntry& set : entries) {
    const std::wstring path = dir + L"\\" + set.entry;
    std::wstring name = set.entry;
    if (!finder.Probe(path)) {
      // Listed all the same: the install finds it missing and refuses the plug-in whole.
      Log(L"File %s not found for plugin %s", path, m_strId);
    } else {
      // The catalogue lists the file's name as found on disk, which the entry matched only without
      // regard to case, below the directories the entry names: it is checked as it is written.
      const std::size_t slash = set.entry.find_last_of(L'\\');
      const std::wstring found =
          (slash == std::wstring::npos ? L"" : set.entry.substr(0, slash + 1)) + finder.FileName();
      if (AcceptSetEntry(section, set.number, found)) {
        name = found;
        total += LowSize(finder);
      }
    }
    Mirror(catalogue, NumberedKey(section, ++listed), name);
  }
  return total;
}

std::uint32_t zelPlugin::ReadJavaSet(const std::wstring& descriptor, const std::wstring& catalogue,
                                     const std::wstring& language) {
  const std::wstring section = L"Java " + language;
  const std::wstring dir = m_strSourceDir + L"\\" + language;
  std::uint32_t total = 0;
  pf::FileFinder finder;
  const std::vector<SetEntry> entries = ReadSetEntries(descriptor, section);
  int listed = 0;
  for (const SetEntry& set : entries) {
    const std::wstring path = dir + L"\\" + set.entry;
    if (finder.Probe(path)) {
      total += LowSize(finder);
    } else {
      Log(L"File %s not found for plugin %s", path, m_strId);
    }
    Mirror(catalogue, NumberedKey(section, ++listed), set.entry);
  }
  const bool refused =
      std::ranges::any_of(m_refusedEntries, [&](const RefusedEntry& r) { return r.section == section; });
  if (entries.empty() && !refused)
    Log(L"No %s entry was found in the SETUP.INI  for plugin %s", section, m_strId);
  return total;
}

bool zelPlugin::ReadFileSets(const std::wstring& descriptor, const std::wstring& fileDir,
                             const std::wstring& catalogue, bool service) {
  std::uint32_t declared = 0;
  std::wstring value;
  if (ReadIniValue(L"Plugin Info", L"Size", value, descriptor)) {
    declared = static_cast<std::uint32_t>(zel::text::ToInt(value)) + kSizeAllowance;
    m_dwFilesSize = declared;
    Mirror(catalogue, L"Size", std::to_wstring(declared));
  }
  std::uint32_t measured = 0;
  for (const wchar_t* set : kFileSets) {
    const std::wstring section = service ? std::wstring(L"Service ") + set : std::wstring(set);
    measured += ReadFileSet(descriptor, catalogue, section, fileDir);
  }
  if (measured <= declared) return false;
  m_dwFilesSize = measured;
  return Mirror(catalogue, L"Size", std::to_wstring(measured));
}

std::uint32_t zelPlugin::ReadFileSet(const std::wstring& descriptor, const std::wstring& catalogue,
                                     const std::wstring& section, const std::wstring& fileDir) {
  std::uint32_t total = 0;
  pf::FileFinder finder;
  int listed = 0;
  for (const SetEntry& set : ReadSetEntries(descriptor, section)) {
    const std::wstring path = fileDir + L"\\" + set.entry;
    if (finder.Probe(path)) {
      total += LowSize(finder);
    } else {
      Log(L"File %s not found", path);
    }
    Mirror(catalogue, NumberedKey(section, ++listed), set.entry);
  }
  return total;
}
