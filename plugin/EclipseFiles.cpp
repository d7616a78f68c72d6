// What a plug-in's Eclipse help archives unpacked, kept in the copy of its catalogue section
// (PLUGIN.INI, section "<id> Eclipse Files": Count, then EclipseFiles01 ...). The list is written
// before the Java runtime writes anything, so that an install that stops halfway still tells what
// it may have left, and it is all that the uninstall removes from the directory every plug-in's
// help shares.
#include "plugin/EclipseFiles.h"

#include <algorithm>
#include <cwchar>
#include <set>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

namespace pf = zel::platform;

namespace zel::plugin {

void AddListed(std::vector<std::wstring>& list, const std::vector<std::wstring>& more) {
  std::set<std::wstring> held;
  for (const std::wstring& name : list) held.insert(text::ToUpper(name));
  for (const std::wstring& name : more) {
    if (held.insert(text::ToUpper(name)).second) list.push_back(name);
  }
}

std::vector<std::wstring> WithoutListed(const std::vector<std::wstring>& list,
                                        const std::vector<std::wstring>& removed) {
  std::set<std::wstring> gone;
  for (const std::wstring& name : removed) gone.insert(text::ToUpper(name));
  std::vector<std::wstring> kept;
  for (const std::wstring& name : list) {
    if (gone.count(text::ToUpper(name)) == 0) kept.push_back(name);
  }
  return kept;
}

std::vector<std::wstring> ListedDirectories(const std::vector<std::wstring>& list) {
  std::vector<std::wstring> directories;
  for (const std::wstring& name : list) {
    for (std::size_t end = name.find(L'\\'); end != std::wstring::npos; end = name.find(L'\\', end + 1))
      directories.push_back(name.substr(0, end));
  }
  const auto depth = [](const std::wstring& path) { return std::count(path.begin(), path.end(), L'\\'); };
  std::stable_sort(directories.begin(), directories.end(),
                   [&](const std::wstring& x, const std::wstring& y) { return depth(x) > depth(y); });
  std::vector<std::wstring> once;
  AddListed(once, directories);
  return once;
}

} // namespace zel::plugin

namespace {

constexpr const wchar_t* kCountKey = L"Count";
constexpr const wchar_t* kEntrySet = L"Eclipse Files";

} // namespace

std::wstring zelPlugin::EclipseFilesSection() const { return m_strId + L" " + kEntrySet; }

bool zelPlugin::ReadEclipseFiles(const std::wstring& directory, std::vector<std::wstring>& files) const {
  files.clear();
  const std::wstring kept = directory + L"\\" + kKeptCatalogueName;
  std::wstring value;
  if (ReadIniValue(EclipseFilesSection(), kCountKey, value, kept) == 0) return false;
  const int count = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
  for (int n = 1; n <= count; ++n) {
    // A number missing ends the list, as in the file sets: a count edited upwards reads no further.
    if (ReadIniValue(EclipseFilesSection(), zel::plugin::NumberedKey(kEntrySet, n), value, kept) == 0) break;
    // The list is a file anyone with rights in the plug-in directory may edit.
    if (zel::plugin::CheckFileEntry(value) != zel::plugin::EntryCheck::kSafe) {
      Log(L"Plugin %s: the Eclipse help file %s of %s is not a path below the Eclipse plug-ins and is "
          L"ignored",
          m_strId, value, kept);
      continue;
    }
    files.push_back(value);
  }
  return true;
}

bool zelPlugin::WriteEclipseFiles(const std::wstring& directory,
                                  const std::vector<std::wstring>& files) const {
  const std::wstring kept = directory + L"\\" + kKeptCatalogueName;
  const std::wstring section = EclipseFilesSection();
  pf::ErrorCode error = pf::err::kSuccess;
  bool written = pf::Sys().writeProfileString(section.c_str(), nullptr, nullptr, kept, &error);
  for (std::size_t n = 0; written && n < files.size(); ++n) {
    written = pf::Sys().writeProfileString(
        section.c_str(), zel::plugin::NumberedKey(kEntrySet, static_cast<int>(n + 1)).c_str(),
        files[n].c_str(), kept, &error);
  }
  // The count comes last: a list cut short by a failed write is not taken for a whole one.
  if (written)
    written = pf::Sys().writeProfileString(section.c_str(), kCountKey, std::to_wstring(files.size()).c_str(),
                                           kept, &error);
  if (!written)
    Log(L"Cannot write the list of the Eclipse help files of plugin %s to %s, rc= %d", m_strId, kept,
        static_cast<int>(error));
  return written;
}

void zelPlugin::DeleteEclipseFiles(const std::vector<std::wstring>& files) const {
  const std::wstring plugins = g_strInstallPath + L"\\eclipse\\plugins\\";
  for (const std::wstring& name : files) {
    if (name.empty() || name.back() == L'\\') continue;
    const pf::ErrorCode rc = pf::Sys().deleteFile(plugins + name);
    if (rc != pf::err::kSuccess && rc != pf::err::kFileNotFound && rc != pf::err::kPathNotFound)
      Log(L"Unable to delete the Eclipse help file %s of plugin %s, rc=%d", plugins + name, m_strId, rc);
  }
  // A directory that still holds anything is someone else's too: its removal fails, and is meant to.
  for (const std::wstring& directory : zel::plugin::ListedDirectories(files)) {
    const pf::ErrorCode rc = pf::Sys().removeDirectory(plugins + directory);
    if (rc != pf::err::kSuccess && rc != pf::err::kDirNotEmpty && rc != pf::err::kFileNotFound &&
        rc != pf::err::kPathNotFound)
      Log(L"Unable to remove the Eclipse help directory %s of plugin %s, rc=%d", plugins + directory, m_strId,
          rc);
  }
}
