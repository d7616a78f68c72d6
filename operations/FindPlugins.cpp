// The source scan: which directories of a source are plug-ins, in which order, and which log
// lines tell an administrator where the tool looked.
#include <memory>
#include <string>

#include "operations/CzelPluginInstallWizard.h"
#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/Catalogue.h"
#include "plugin/PluginFiles.h"
#include "plugin/PluginId.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

using zel::platform::FileFinder;

namespace {

constexpr wchar_t kProductFirst[] = L"\\VUDEDUR\\ProdData\\TarnPlugin\\*";
constexpr wchar_t kProductSecond[] = L"\\ProdData\\TarnPlugin\\*";
constexpr wchar_t kProductThird[] = L"\\TarnPlugin\\*";
constexpr wchar_t kCutMarker[] = L"\\VANTIX\\";
constexpr wchar_t kUserFirst[] = L"\\VUDEDUR\\UserData\\TarnPlugin\\*";
constexpr wchar_t kUserSecond[] = L"\\UserData\\TarnPlugin\\*";
constexpr wchar_t kDescriptor[] = L"\\SETUP.INI";
// Plug-ins that the host keeps in its product-data tree for other clients.
constexpr const wchar_t* kNeverFromProductData[] = {L"NORVIK.FIELDWATCH", L"NORVIK.COUNSEL"};

// Where the trees are looked for: a UNC or root-relative source as a whole, else its drive.
std::wstring SearchBase(const std::wstring& source) {
  if (!source.empty() && source[0] == L'\\') return source;
  return source.substr(0, 2);
}

// What a plug-in's directory is rebuilt from: a UNC source as a whole, else its drive.
std::wstring RebuildRoot(const std::wstring& source) {
  if (source.size() >= 2 && source[0] == L'\\' && source[1] == L'\\') return source;
  return source.substr(0, 2);
}

std::wstring ReplaceStars(std::wstring pattern, const std::wstring& name) {
  for (std::size_t pos = pattern.find(L'*'); pos != std::wstring::npos;
       pos = pattern.find(L'*', pos + name.size())) {
    pattern.replace(pos, 1, name);
  }
  return pattern;
}

// Whether `pattern` holds `location` after its first character.
bool HoldsAfterStart(const std::wstring& pattern, const wchar_t* location) {
  const std::size_t pos = pattern.find(location);
  return pos != std::wstring::npos && pos >= 1;
}

bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

bool IsNeverFromProductData(const std::wstring& name) {
  for (const wchar_t* id : kNeverFromProductData) {
    if (zel::text::EqualsNoCase(name, id)) return true;
  }
  return false;
}

} // namespace

bool CzelPluginInstallWizard::FindPlugins() {
  if (m_nMode == MODE_INSTALL_SHARE) {
    const bool mapped = MapHostShare();
    g_bLaunchUnnav = true;
    if (!mapped) return false;
  }
  (void)zel::plugin::Catalogue::OfRun().Delete(); // may well be missing

  FileFinder locations;
  FileFinder probe;
  ScanProductData(locations, probe);
  ScanUserData(locations, probe);
  return !m_plugins.IsEmpty();
}

bool CzelPluginInstallWizard::SearchProductData(FileFinder& locations, std::wstring& pattern) {
  const std::wstring base = SearchBase(g_strSrcDir);
  pattern = base + kProductFirst;
  Log(L"Checking in the following location first for plugins ");
  Log(L"%s", pattern);
  if (locations.Probe(pattern)) return true;
  if (locations.LastError() != zel::platform::err::kPathNotFound) return false;

  pattern = base + kProductSecond;
  Log(L"Checking in: ");
  Log(L"%s", pattern);
  if (locations.Probe(pattern)) return true;

  // A source below the client's own directory on the host ("...\Vantix\...") publishes its
  // plug-ins beside that directory.
  std::wstring root = zel::text::ToUpper(base);
  const std::size_t cut = root.find(kCutMarker);
  if (cut != std::wstring::npos && cut > 0) root.erase(cut);
  pattern = root + kProductThird;
  Log(L"Checking in: ");
  Log(L"%s", pattern);
  return locations.Probe(pattern);
}

void CzelPluginInstallWizard::ScanProductData(FileFinder& locations, FileFinder& probe) {
  std::wstring pattern;
  if (!SearchProductData(locations, pattern)) return;

  Log(L"Plugins found in source directory: ");
  const std::wstring rebuilt =
      RebuildRoot(g_strSrcDir) + (HoldsAfterStart(pattern, kProductFirst) ? kProductFirst : kProductSecond);
  do {
    const std::wstring name = locations.FileName();
    if (IsDotEntry(name) || IsNeverFromProductData(name)) continue;
    const std::optional<zel::plugin::PluginId> id = UsableName(name);
    if (!id) continue;
    const std::wstring candidateA = ReplaceStars(rebuilt, name);
    const std::wstring candidateB = ReplaceStars(pattern, name);
    if (HasDescriptor(probe, candidateA)) {
      AddScannedPlugin(*id, candidateA);
    } else if (candidateB != candidateA && HasDescriptor(probe, candidateB)) {
      AddScannedPlugin(*id, candidateB);
    }
  } while (locations.Next());
}

void CzelPluginInstallWizard::ScanUserData(FileFinder& locations, FileFinder& probe) {
  const std::wstring base = SearchBase(g_strSrcDir);
  std::wstring pattern = base + kUserFirst;
  bool found = locations.Probe(pattern);
  if (!found && locations.LastError() == zel::platform::err::kPathNotFound) {
    pattern = base + kUserSecond;
    found = locations.Probe(pattern);
  }
  if (!found) return;

  const std::wstring rebuilt =
      RebuildRoot(g_strSrcDir) + (HoldsAfterStart(pattern, kUserFirst) ? kUserFirst : kUserSecond);
  do {
    const std::wstring name = locations.FileName();
    if (IsDotEntry(name)) continue;
    const std::optional<zel::plugin::PluginId> id = UsableName(name);
    if (!id) continue;
    const std::wstring directory = ReplaceStars(rebuilt, name);
    if (HasDescriptor(probe, directory)) AddScannedPlugin(*id, directory);
  } while (locations.Next());
}

bool CzelPluginInstallWizard::HasDescriptor(FileFinder& probe, const std::wstring& directory) const {
  if (probe.Probe(directory + kDescriptor)) return true;
  namespace err = zel::platform::err;
  const zel::platform::ErrorCode rc = probe.LastError();
  // No SETUP.INI, an entry that is no directory, or a rebuilt candidate on a share that does not
  // exist: not a plug-in. Anything else means the directory could not be looked into, and a
  // plug-in may be missing from the offer because of it.
  if (rc != err::kFileNotFound && rc != err::kPathNotFound && rc != err::kDirectory &&
      rc != err::kBadNetPath && rc != err::kBadNetName) {
    Log(L"Plugin directory %s cannot be searched for SETUP.INI, rc= %d", directory, rc);
  }
  return false;
}

std::optional<zel::plugin::PluginId> CzelPluginInstallWizard::UsableName(const std::wstring& name) const {
  // The name becomes part of paths, registry keys and the catalogue; a name the host's file
  // system allows but Windows does not (a separator, a trailing dot) could reach another place.
  std::optional<zel::plugin::PluginId> id = zel::plugin::PluginId::Make(name);
  if (!id) Log(L"Plugin directory %s is not a plain directory name and is skipped", name);
  return id;
}

void CzelPluginInstallWizard::AddScannedPlugin(const zel::plugin::PluginId& id,
                                               const std::wstring& directory) {
  m_plugins.Add(std::make_unique<zelPlugin>(id.Text(), directory));
  Log(L"%s", directory);
}
