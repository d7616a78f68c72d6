#include "operations/SilentInstall.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operations/RunContext.h"
#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/PluginId.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Format.h"
#include "support/Globals.h"

namespace zel::operations {

namespace pf = zel::platform;
using zel::plugin::Action;
using zel::plugin::Ending;

namespace {

constexpr wchar_t kListName[] = L"\\ZELSILENTPLG.INI";
constexpr wchar_t kListSection[] = L"Plugins";
constexpr std::uint32_t kFirstSectionBuffer = 512;
// The longest line handled, as the line buffer of the list holds it with its terminator.
constexpr std::size_t kMaxLine = 259;
constexpr wchar_t kProductFirst[] = L"\\VUDEDUR\\ProdData\\TarnPlugin\\*";
constexpr wchar_t kProductSecond[] = L"\\ProdData\\TarnPlugin\\*";
constexpr wchar_t kUserFirst[] = L"\\VUDEDUR\\UserData\\TarnPlugin\\*";
constexpr wchar_t kUserSecond[] = L"\\UserData\\TarnPlugin\\*";
// A plug-in that is only uninstalled needs nothing from a source.
constexpr wchar_t kUninstallSource[] = L"uninstall";

// The section's lines in file order. The section is read whole: a buffer that comes back full
// (size - 2) is read again with twice the room, so no line at the end of a long list is lost.
std::vector<std::wstring> ReadListSection(const std::wstring& list) {
  std::vector<wchar_t> buffer(kFirstSectionBuffer);
  std::uint32_t length = 0;
  for (;;) {
    const auto size = static_cast<std::uint32_t>(buffer.size());
    length = pf::Sys().getProfileSection(kListSection, buffer.data(), size, list);
    if (length + 2 < size || size > UINT32_MAX / 2) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::wstring> lines;
  for (std::size_t at = 0; at < length;) {
    std::wstring line(buffer.data() + at);
    at += line.size() + 1;
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The directory `pattern` names for `id`: its "*" replaced, below the source's drive.
std::wstring PluginDirectory(const std::wstring& drive, const wchar_t* pattern, const std::wstring& id) {
  std::wstring path = drive + pattern;
  path.replace(path.size() - 1, 1, id);
  return path;
}

// The first of the two directories that exists; the second is looked for only when the first
// one's path is missing (3). `rc` is the error of the last search when neither exists.
std::wstring FindInTree(const std::wstring& drive, const wchar_t* first, const wchar_t* second,
                        const std::wstring& id, pf::ErrorCode& rc) {
  pf::FileFinder finder;
  std::wstring directory = PluginDirectory(drive, first, id);
  if (finder.Probe(directory)) return directory;
  rc = finder.LastError();
  if (rc != pf::err::kPathNotFound) return {};
  directory = PluginDirectory(drive, second, id);
  if (finder.Probe(directory)) return directory;
  rc = finder.LastError();
  return {};
}

} // namespace

bool SilentInstaller::Run() {
  const std::vector<std::wstring> lines = ReadListSection(g_strSilentIni + kListName);
  if (lines.empty()) return false;

  std::uint64_t budget = 0;
  if (const pf::ErrorCode rc = pf::Sys().getDiskFreeSpace(g_strInstallPath, budget); rc != 0) {
    // Without a figure no install can be shown to fit, so none is attempted.
    budget = 0;
    Log(L"The free space on %s cannot be determined, rc= %d; no plug-in is installed", g_strInstallPath, rc);
  }
  // Open for the whole list, as the client's own setup expects while plug-ins come and go.
  CinReg plugins(pf::kHkeyLocalMachine, pf::kKeyAllAccess, nullptr);
  for (const std::wstring& line : lines) SilentLine(line, budget);
  return true;
}

void SilentInstaller::SilentLine(const std::wstring& line, std::uint64_t& budget) {
  const std::size_t equals = line.find(L'=');
  // A line longer than the line buffer is refused whole: a cut one could name another plug-in.
  if (equals == 0 || line.size() > kMaxLine) {
    Log(L"Incorrect value in ZELSILENTPLG.INI in this line %s", line);
    return;
  }
  const std::wstring id = equals == std::wstring::npos ? std::wstring() : line.substr(0, equals);
  const std::wstring value = equals == std::wstring::npos ? line : line.substr(equals + 1);
  const bool install = zel::text::EqualsNoCase(value, L"YES");
  if (!install && !zel::text::EqualsNoCase(value, L"NO")) {
    Log(L"Incorrect value in ZELSILENTPLG.INI in this line %s", line);
    return;
  }
  // The identifier names directories, a registry key and a catalogue section, as a scanned
  // directory name does.
  const std::optional<zel::plugin::PluginId> checked = zel::plugin::PluginId::Make(id);
  if (!checked) {
    Log(L"Plugin identifier %s in ZELSILENTPLG.INI is not a plain plug-in name; the line is ignored", id);
    return;
  }
  if (install) {
    SilentInstallOne(*checked, budget);
  } else {
    SilentUninstall(*checked);
  }
}

void SilentInstaller::SilentUninstall(const zel::plugin::PluginId& checked) {
  const std::wstring& id = checked.Text();
  zelPlugin plugin(id, kUninstallSource);
  Log(L"Plugins to uninstall %s", plugin.GetId());
  // An install or removal that stopped half way is finished too.
  if (!plugin.IsInstalled() && !plugin.IsUnfinished()) {
    m_run.Note(id, Action::kUninstall, Ending::kAlreadySo);
    return;
  }
  if (!plugin.Uninstall()) Log(L"Unable to uninstall plugin %s", plugin.GetId());
  m_run.Note(plugin, Action::kUninstall);
}

std::wstring SilentInstaller::LocateSilentPlugin(const std::wstring& id, bool& fromProductData) {
  // Only the drive of the source is used: a UNC source finds nothing.
  const std::wstring drive = g_strSrcDir.substr(0, 2);
  pf::ErrorCode rc = 0;
  std::wstring directory = FindInTree(drive, kProductFirst, kProductSecond, id, rc);
  fromProductData = !directory.empty();
  if (fromProductData) return directory;
  directory = FindInTree(drive, kUserFirst, kUserSecond, id, rc);
  if (!directory.empty()) return directory;
  // A missing directory, or a share that does not exist (a UNC source), is plainly not there;
  // anything else means the tree could not be looked into.
  if (rc != pf::err::kFileNotFound && rc != pf::err::kPathNotFound && rc != pf::err::kBadNetPath &&
      rc != pf::err::kBadNetName) {
    Log(L"Plugin directory %s cannot be searched, rc= %d", PluginDirectory(drive, kUserFirst, id), rc);
  }
  Log(L"Plugin %s not found in not in the Source Directory", id);
  return {};
}

void SilentInstaller::SilentInstallOne(const zel::plugin::PluginId& checked, std::uint64_t& budget) {
  const std::wstring& id = checked.Text();
  bool fromProductData = false;
  const std::wstring directory = LocateSilentPlugin(id, fromProductData);
  if (directory.empty()) {
    m_run.Note(id, Action::kInstall, Ending::kFailed, L"it was not found in the Source Directory");
    return;
  }

  zelPlugin plugin(id, directory);
  if (plugin.IsInstalled()) {
    m_run.Note(id, Action::kInstall, Ending::kAlreadySo);
    return;
  }
  plugin.ReadSetupIni();
  if (plugin.IsBlocked()) {
    if (!m_run.LogUncheckedDependencies(plugin))
      Log(L"Plug-in %s cannot be installed because it has dependencies, check dependency.txt file in %s",
          plugin.GetId(), g_strInstallPath);
    m_run.Note(id, Action::kInstall, Ending::kFailed, BlockedReason(plugin));
    return;
  }
  const std::uint64_t required = plugin.GetRequiredSpace();
  if (budget < required) {
    Log(L"Not enough space to install plug-in %s", plugin.GetId());
    m_run.Note(id, Action::kInstall, Ending::kFailed,
               zel::support::Format(L"it needs %llu bytes and %llu are left free on %s", required, budget,
                                    g_strInstallPath));
    return;
  }
  // Taken whatever the install does: a failed one may have laid down part of its files.
  budget -= required;
  const bool installed = plugin.Install();
  m_run.Note(plugin, Action::kInstall);
  if (installed) {
    Log(L"Plug-in %s was installed successfully", plugin.GetId());
  } else if (fromProductData) {
    Log(L"Plug-in %s was not installed successfully check previous errors", plugin.GetId());
  } else {
    Log(L"Plug-in %s was not installed check previous errors", plugin.GetId());
  }
}

} // namespace zel::operations
