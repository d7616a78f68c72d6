#pragma once
// The list of what the plug-in owns, as kept in its directory (plugin/KeptList.h): read and
// written. <plug-in directory>\PLUGIN.INI holds the twelve sets and the languages in section
// [<id>], and the files whose use the plug-in counts in "<id> Counted Files" (Count, then File01 ...,
// full paths). The list is written before any of what it adds is laid down and shortened only once
// what it drops is gone (plugin/OwnedRetirement.h), so that a run that stops half way leaves a list
// that still names everything on the PC.
//   zel::plugin::KeptListFile kept(plugin);
//   KeptList old;
//   (void)kept.ReadKeptList(kept.KeptListPath(), old, true);
#include <string>
#include <vector>

#include "plugin/KeptList.h"
#include "support/Clogger.h"

class zelPlugin;

namespace zel::plugin {

class KeptListFile : public Clogger {
public:
  explicit KeptListFile(const zelPlugin& plugin) : m_plugin(plugin) {}

  // <plug-in directory>\PLUGIN.INI.
  std::wstring KeptListPath() const;
  // "<id> Counted Files".
  std::wstring CountedFilesSection() const;
  OwnedPlaces Places() const;
  // Reads the twelve sets and the languages of section <id> of `file` (and, `withCounts`, the
  // files it counted; a list kept before counts were recorded counted every shared file it lists).
  // An entry that is not a safe relative path is logged and left out. False when `file` has no
  // such section (the counted files are still read when `withCounts`).
  bool ReadKeptList(const std::wstring& file, KeptList& list, bool withCounts) const;
  // Writes the sets, the languages and the counted files of `list` into the kept list, each set
  // renumbered 1, 2, ... with what an earlier list numbered past its end deleted. False (logged)
  // when a write failed.
  bool WriteKeptSets(const KeptList& list) const;
  bool WriteCountedFiles(const KeptList& list) const;
  // The usable language directories of `catalogue`'s "MRIDirectory".
  std::vector<std::wstring> RecordedLanguages(const std::wstring& catalogue) const;

private:
  void ReadCountedFiles(const std::wstring& file, KeptList& list) const;

  const zelPlugin& m_plugin;
};

} // namespace zel::plugin
