#pragma once
// The help a plug-in brings besides its files: help files registered with Windows, and the Eclipse
// help archive unpacked by the client's Java runtime into the directory every plug-in's Eclipse
// help shares. The install uses it once the plug-in's language files are down:
//   zel::plugin::HelpInstall help(plugin, [&](auto& from, auto& to) { return CopyLogged(from, to); });
//   help.RegisterHelpFile(L"TOOL.HLP");
//   if (help.InstallEclipseHelp() == HelpInstall::Result::kNotListed) ...;   // not removable
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/Clogger.h"

class zelPlugin;

namespace zel::plugin {

class HelpInstall : public Clogger {
public:
  // Lays one file down as the install copies the plug-in's files (logged, a failure kept as one of
  // the install's reasons); true when it copied.
  using Copy = std::function<bool(const std::wstring& source, const std::wstring& destination)>;
  // The largest unpacked size of one Eclipse help archive when the administrator set none.
  static constexpr std::uint32_t kDefaultMaxHelpArchiveMB = 512;

  // `plugin`: the plug-in being installed, its install path set and its languages read.
  HelpInstall(const zelPlugin& plugin, Copy copy) : m_plugin(plugin), m_copy(std::move(copy)) {}

  // Points HKLM\Software\Microsoft\Windows\Help\<helpFile> at the language directory that holds it.
  void RegisterHelpFile(const std::wstring& helpFile) const;

  enum class Result {
    kDone,         // unpacked, or passed over as a help file that cannot be copied would be
    kUnusableName, // the EclipseDirName is no usable name: the plug-in goes on without the help
    kNotListed,    // the list of what was unpacked could not be written: the plug-in is not whole
  };
  // Unpacks the Eclipse help archive of every language, each over the one before, with the client's
  // Java runtime, when the plug-in's EclipseDirName is a usable name (else it is logged). What each
  // archive unpacks is listed first; an archive refused by IsArchiveContained is logged and passed
  // over. Once all are unpacked the list holds this install's files only, and what an earlier
  // install's list had besides is deleted. An archive the Java runtime did not unpack completely is
  // logged, what it unpacked is deleted and later languages are not tried.
  Result InstallEclipseHelp() const;

private:
  // Runs the jar tool of the client's Java runtime on `archive` in the Eclipse plug-ins directory;
  // false (logged) when it could not be started, or ended with another exit code than 0 or one that
  // cannot be read.
  bool UnpackHelpArchive(const std::wstring& archive) const;
  // Whether the archive at `path` may be unpacked: a zip archive that reads as the same entries
  // every way (platform ListArchiveEntries), no entry that leads out of the directory it is
  // unpacked in, is a link or has a name the list cannot keep as itself, and a declared unpacked
  // size within HelpArchiveLimit and the free space of the Eclipse plug-ins directory. `files`:
  // its entries as the list keeps them, each once. A refusal is logged.
  bool IsArchiveContained(const std::wstring& path, std::vector<std::wstring>& files) const;
  bool FitsHelpArchive(const std::wstring& path, std::uint64_t size) const;
  // The largest unpacked size of one help archive: the DWORD "MaxHelpArchiveMB" (megabytes) of
  // HKLM\<CinReg::kInstallerKey>, else kDefaultMaxHelpArchiveMB.
  std::uint64_t HelpArchiveLimit() const;

  const zelPlugin& m_plugin;
  Copy m_copy;
};

} // namespace zel::plugin
