// The file sets of a plug-in into the catalogue, and the space they need.
#include "platform/FileFinder.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;
using zel::plugin::NumberedKey;

namespace {

constexpr const wchar_t* kFileSets[] = {L"Base Files", L"System Files", L"Shared Files",
                                        L"Core Files", L"Registry Files"};

// A file's size as the tool counts it: the low 32 bits of what the file system reports.
std::uint32_t LowSize(const pf::FileFinder& finder) {
  return static_cast<std::uint32_t>(finder.FileSize());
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
  std::wstring directories;
  for (const zelPlugInMRI& language : m_MRIList) {
    const std::wstring& name = language.GetDirName();
    const std::wstring dir = m_strSourceDir + L"\\" + name;
    std::uint32_t total = ReadLanguageSet(descriptor, catalogue, L"MRI Files", dir);
    total += ReadLanguageSet(descriptor, catalogue, L"Help Files", dir);
    if (m_bUsesJava) total += ReadJavaSet(descriptor, catalogue, name);
    // Only what exceeds the language's own declaration needs space of the plug-in's.
    if (static_cast<std::int64_t>(total) > language.GetSize()) m_dwMRISize += total + kSizeAllowance;
    if (!directories.empty()) directories += L',';
    directories += name;
  }
  Mirror(catalogue, L"MRIDirectory", directories);
}

// An entry that would lead out of its directory, or that a copy or delete would take as a pattern,
// is never listed in the catalogue: the install copies and the uninstall deletes what the
// catalogue lists, as it reads it back.
bool zelPlugin::AcceptEntry(const std::wstring& entry) const {
  switch (zel::plugin::CheckFileEntry(entry)) {
  case zel::plugin::EntryCheck::kSafe:
    return true;
  case zel::plugin::EntryCheck::kLeadsOut:
    LogUnsafeEntry(entry);
    return false;
  case zel::plugin::EntryCheck::kUnusable:
    break;
  }
  Log(L"Plugin %s: %s is not a usable file name and is ignored", m_strId, entry);
  return false;
}

template <typename Use>
int zelPlugin::ForEachEntry(const std::wstring& descriptor, const std::wstring& section, Use&& use) const {
  std::wstring entry;
  int n = 1;
  for (; ReadIniValue(section, std::to_wstring(n), entry, descriptor) > 0; ++n) {
    if (AcceptEntry(entry)) use(n, entry);
  }
  return n - 1;
}

std::uint32_t zelPlugin::ReadLanguageSet(const std::wstring& descriptor,
                                         const std::wstring& catalogue,
                                         const std::wstring& section, const std::wstring& dir) {
  std::uint32_t total = 0;
  pf::FileFinder finder;
  ForEachEntry(descriptor, section, [&](int n, const std::wstring& entry) {
    // A missing language file is passed over: the install decides what it means.
    if (!finder.Probe(dir + L"\\" + entry)) return;
    // The catalogue lists the name found on disk, which the entry matched only without regard
    // to case: it is checked as it is written.
    if (!AcceptEntry(finder.FileName())) return;
    total += LowSize(finder);
    Mirror(catalogue, NumberedKey(section, n), finder.FileName());
  });
  return total;
}

std::uint32_t zelPlugin::ReadJavaSet(const std::wstring& descriptor, const std::wstring& catalogue,
                                     const std::wstring& language) {
  const std::wstring section = L"Java " + language;
  const std::wstring dir = m_strSourceDir + L"\\" + language;
  std::uint32_t total = 0;
  pf::FileFinder finder;
  const int entries = ForEachEntry(descriptor, section, [&](int n, const std::wstring& entry) {
    const std::wstring path = dir + L"\\" + entry;
    if (!finder.Probe(path)) {
      Log(L"File %s not found for plugin %s", path, m_strId);
      return;
    }
    total += LowSize(finder);
    Mirror(catalogue, NumberedKey(section, n), entry);
  });
  if (entries == 0) Log(L"No %s entry was found in the SETUP.INI  for plugin %s", section, m_strId);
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
  ForEachEntry(descriptor, section, [&](int n, const std::wstring& entry) {
    const std::wstring path = fileDir + L"\\" + entry;
    if (finder.Probe(path)) {
      total += LowSize(finder);
    } else {
      Log(L"File %s not found", path);
    }
    Mirror(catalogue, NumberedKey(section, n), entry);
  });
  return total;
}
