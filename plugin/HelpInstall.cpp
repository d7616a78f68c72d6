// The archive is checked as the Java runtime's jar tool will read it, its size against the disk and
// the administrator's limit, and what it unpacks is listed before it is unpacked.
#include "plugin/HelpInstall.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ArchiveEntries.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/EclipseFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace zel::plugin {

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kHelpKey = L"Software\\Microsoft\\Windows\\Help";
constexpr const wchar_t* kMaxArchiveValue = L"MaxHelpArchiveMB";
constexpr std::uint64_t kMegabyte = 1024u * 1024u;
// The longest name the list reads back whole (ReadIniValue cuts at 259 characters): a cut name
// would be another file's, which the uninstall would delete.
constexpr std::size_t kMaxListedName = 259;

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

// The entry's name as the list keeps it: Windows separators, a directory ending in '\'.
std::wstring ListedName(const std::string& entryName) {
  std::wstring name = zel::text::FromUtf8(entryName);
  std::replace(name.begin(), name.end(), L'/', L'\\');
  return name;
}

} // namespace

void HelpInstall::RegisterHelpFile(const std::wstring& helpFile) const {
  const std::wstring language = zelPlugin::ClientLanguage();
  // Without a language of the plug-in there is no directory that holds the file.
  if (language.empty() || m_plugin.GetMRIList().empty()) return;
  const zelPlugin::zelPlugInMRI* chosen = &m_plugin.GetMRIList().front();
  for (const zelPlugin::zelPlugInMRI& mri : m_plugin.GetMRIList()) {
    if (zel::text::EqualsNoCase(mri.GetDirName(), language)) {
      chosen = &mri;
      break;
    }
  }
  const std::wstring directory = g_strInstallPath + L"\\" + chosen->GetDirName() + L"\\" + m_plugin.GetId();
  CinReg help(kHelpKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
  if (const pf::ErrorCode rc = help.WriteString(helpFile, directory); rc != pf::err::kSuccess) {
    Log(L"Registry entry could not be created under %s for file %s in file path %s, rc=%d", kHelpKey,
        helpFile, directory, rc);
    return;
  }
  Log(L"Registry entry created under %s for file %s in file path %s", kHelpKey, helpFile, directory);
}

bool HelpInstall::IsArchiveContained(const std::wstring& path, std::vector<std::wstring>& files) const {
  files.clear();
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
    // What cannot be listed cannot be judged either: a zip archive that could be read as other
    // entries, or as another format, is no archive here.
    Log(L"Plugin %s: the archive %s cannot be read, rc= %d; it is not unpacked", m_plugin.GetId(), path,
        static_cast<int>(rc));
    return false;
  }
  std::uint64_t size = 0;
  for (const pf::ArchiveEntry& entry : entries) {
    const std::wstring name = zel::text::FromUtf8(entry.name);
    if (entry.link) {
      Log(L"Plugin %s: the archive %s holds the link %s; it is not unpacked", m_plugin.GetId(), path, name);
      return false;
    }
    if (LeadsOut(entry.name)) {
      Log(L"Plugin %s: the archive %s holds %s, which leads out of its directory; it is not unpacked",
          m_plugin.GetId(), path, name);
      return false;
    }
    // The uninstall removes what the list names: a name it cannot read back as itself would
    // remove something else, or nothing.
    const std::wstring listed = ListedName(entry.name);
    if (listed.size() > kMaxListedName || CheckFileEntry(listed) != EntryCheck::kSafe) {
      Log(L"Plugin %s: the archive %s holds %s, a name that cannot be listed for its removal; it is not "
          L"unpacked",
          m_plugin.GetId(), path, name);
      return false;
    }
    files.push_back(listed);
    size += entry.size;
  }
  if (!FitsHelpArchive(path, size)) return false;
  // Names that differ only in case are one file on Windows.
  std::vector<std::wstring> once;
  AddListed(once, files);
  files.swap(once);
  return true;
}

std::uint64_t HelpInstall::HelpArchiveLimit() const {
  std::uint32_t megabytes = kDefaultMaxHelpArchiveMB;
  CinReg settings(CinReg::kInstallerKey, pf::kKeyRead, pf::kHkeyLocalMachine);
  if (settings.GetStatus() == pf::err::kSuccess) {
    std::uint32_t value = 0;
    if (settings.ReadDword(kMaxArchiveValue, value) == pf::err::kSuccess) megabytes = value;
  }
  return std::uint64_t{megabytes} * kMegabyte;
}

bool HelpInstall::FitsHelpArchive(const std::wstring& path, std::uint64_t size) const {
  const std::uint64_t limit = HelpArchiveLimit();
  if (size > limit) {
    Log(L"Plugin %s: the archive %s unpacks to %u bytes, more than the %u bytes allowed (%s); it is not "
        L"unpacked",
        m_plugin.GetId(), path, size, limit, kMaxArchiveValue);
    return false;
  }
  const std::wstring plugins = g_strInstallPath + L"\\eclipse\\plugins";
  std::uint64_t freeBytes = 0;
  if (const pf::ErrorCode rc = pf::Sys().getDiskFreeSpace(plugins, freeBytes); rc != pf::err::kSuccess) {
    Log(L"Plugin %s: the free space for the archive %s cannot be read, rc= %d; it is not unpacked",
        m_plugin.GetId(), path, static_cast<int>(rc));
    return false;
  }
  if (size > freeBytes) {
    Log(L"Plugin %s: the archive %s unpacks to %u bytes, more than the %u bytes free in %s; it is not "
        L"unpacked",
        m_plugin.GetId(), path, size, freeBytes, plugins);
    return false;
  }
  return true;
}

bool HelpInstall::UnpackHelpArchive(const std::wstring& archive) const {
  const std::wstring plugins = g_strInstallPath + L"\\eclipse\\plugins";
  std::uint32_t exitCode = 0;
  const int result = m_plugin.ExecuteAndWait(
      L"\"" + g_strInstallPath + L"\\JRE\\bin\\javaw.exe\" sun.tools.jar.Main xfv \"" + archive + L"\"",
      plugins + L"\\", exitCode);
  if (result == 0 && exitCode == 0) return true;
  if (result == 0) {
    Log(L"Plugin %s: the Eclipse help archive %s was not unpacked completely: the Java runtime ended with "
        L"exit code %u",
        m_plugin.GetId(), archive, exitCode);
  } else {
    Log(L"Plugin %s: the Eclipse help archive %s was not unpacked completely: the Java runtime %s",
        m_plugin.GetId(), archive,
        result == 3 ? L"could not be started" : L"did not end with an exit code that can be read");
  }
  return false;
}

HelpInstall::Result HelpInstall::InstallEclipseHelp() const {
  // The name is what the record keeps and what an older uninstall removes whole. The read clears
  // a name it refuses (and logs it); the check here also covers a name set any other way.
  if (!IsSafeEclipseDirName(m_plugin.GetEclipseDirName())) {
    Log(L"Plugin %s has no usable EclipseDirName (\"%s\"); its Eclipse help is not installed",
        m_plugin.GetId(), m_plugin.GetEclipseDirName());
    return Result::kUnusableName;
  }
  const std::wstring archive = g_strInstallPath + L"\\eclipse\\plugins\\" + m_plugin.GetEclipseZipFile();
  // What an earlier install of the plug-in unpacked (a repair, an upgrade).
  std::vector<std::wstring> previous;
  (void)m_plugin.ReadEclipseFiles(m_plugin.GetInstallPath(), previous);
  std::vector<std::wstring> unpacked;
  for (const zelPlugin::zelPlugInMRI& language : m_plugin.GetMRIList()) {
    const std::wstring source =
        m_plugin.GetSourceDir() + L"\\" + language.GetDirName() + L"\\" + m_plugin.GetEclipseZipFile();
    if (!m_copy(source, archive)) continue;
    // Each language's archive is unpacked over the one before it.
    std::vector<std::wstring> files;
    bool unpackFailed = false;
    if (IsArchiveContained(archive, files)) {
      std::vector<std::wstring> pending = previous;
      AddListed(pending, unpacked);
      AddListed(pending, files);
      // Listed before it is unpacked: what cannot be listed could never be removed.
      if (!m_plugin.WriteEclipseFiles(m_plugin.GetInstallPath(), pending)) {
        (void)pf::Sys().deleteFile(archive);
        return Result::kNotListed;
      }
      if (UnpackHelpArchive(archive)) {
        AddListed(unpacked, files);
      } else {
        // What it did unpack is no help anyone can use, and a disk it filled fails the plug-ins
        // after it. Like a help file that cannot be copied, the plug-in goes on without it.
        m_plugin.DeleteEclipseFiles(files);
        (void)m_plugin.WriteEclipseFiles(m_plugin.GetInstallPath(), WithoutListed(pending, files));
        unpackFailed = true;
      }
    }
    (void)pf::Sys().deleteFile(archive);
    // The next language's archive meets the same runtime and the same disk.
    if (unpackFailed) break;
  }
  // This install's list replaces the earlier one, and what only the earlier one had goes.
  if (!m_plugin.WriteEclipseFiles(m_plugin.GetInstallPath(), unpacked)) return Result::kNotListed;
  m_plugin.DeleteEclipseFiles(WithoutListed(previous, unpacked));
  return Result::kDone;
}

} // namespace zel::plugin
