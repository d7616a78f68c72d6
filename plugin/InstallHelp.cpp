// The help a plug-in brings besides its files: help files registered with Windows, and the Eclipse
// help archive unpacked by the client's Java runtime.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ArchiveEntries.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kHelpKey = L"Software\\Microsoft\\Windows\\Help";

// Whether an archive entry, unpacked in some directory, would be written outside it: a rooted or
// UNC path, a drive or stream (any ':'), or a component that Windows reduces to ".." ("..", "...",
// ". .").
bool LeadsOut(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == '/' || name.front() == '\\') return true;
  if (name.find(':') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    const bool onlyDotsAndBlanks = part.find_first_not_of(". ") == std::string_view::npos;
    if (onlyDotsAndBlanks && std::count(part.begin(), part.end(), '.') >= 2) return true;
    start = end + 1;
  }
  return false;
}

} // namespace

void zelPlugin::RegisterHelpFile(const std::wstring& helpFile) const {
  const std::wstring language = ClientLanguage();
  // Without a language of the plug-in there is no directory that holds the file.
  if (language.empty() || m_MRIList.empty()) return;
  const zelPlugInMRI* chosen = &m_MRIList.front();
  for (const zelPlugInMRI& mri : m_MRIList) {
    if (zel::text::EqualsNoCase(mri.GetDirName(), language)) {
      chosen = &mri;
      break;
    }
  }
  const std::wstring directory = g_strInstallPath + L"\\" + chosen->GetDirName() + L"\\" + m_strId;
  CinReg help(kHelpKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
  (void)help.WriteString(helpFile, directory);
  Log(L"Registry entry created under %s for file %s in file path %s", kHelpKey, helpFile, directory);
}

bool zelPlugin::IsArchiveContained(const std::wstring& path) const {
  std::vector<std::uint8_t> bytes;
  pf::ErrorCode rc = pf::err::kSuccess;
  {
    std::unique_ptr<pf::OpenFile> file;
    rc = pf::Sys().openFile(path, pf::FileMode::kRead, file);
    if (rc == pf::err::kSuccess) rc = file->ReadToEnd(bytes);
  }
  std::vector<pf::ArchiveEntry> entries;
  if (rc == pf::err::kSuccess) rc = pf::ListArchiveEntries(bytes, entries);
  if (rc != pf::err::kSuccess) {
    // What cannot be listed cannot be judged either.
    Log(L"Plugin %s: the archive %s cannot be read, rc= %d; it is not unpacked", m_strId, path, static_cast<int>(rc));
    return false;
  }
  for (const pf::ArchiveEntry& entry : entries) {
    const std::wstring name = zel::text::FromUtf8(entry.name);
    if (entry.link) {
      Log(L"Plugin %s: the archive %s holds the link %s; it is not unpacked", m_strId, path, name);
      return false;
    }
    if (LeadsOut(entry.name)) {
      Log(L"Plugin %s: the archive %s holds %s, which leads out of its directory; it is not unpacked", m_strId,
          path, name);
      return false;
    }
  }
  return true;
}

void zelPlugin::InstallEclipseHelp() {
  const std::wstring plugins = g_strInstallPath + L"\\eclipse\\plugins\\";
  const std::wstring archive = plugins + m_strEclipseZipFile;
  for (const zelPlugInMRI& language : m_MRIList) {
    if (!CopyLogged(m_strSourceDir + L"\\" + language.GetDirName() + L"\\" + m_strEclipseZipFile, archive)) continue;
    // Each language's archive is unpacked over the one before it.
    if (IsArchiveContained(archive)) {
      (void)ExecuteAndWait(L"\"" + g_strInstallPath + L"\\JRE\\bin\\javaw.exe\" sun.tools.jar.Main xfv \"" +
                               archive + L"\"",
                           plugins);
    }
    (void)pf::Sys().deleteFile(archive);
  }
}
