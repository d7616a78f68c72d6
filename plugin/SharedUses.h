#pragma once
// The plug-in's uses of shared files, kept so that a run that stops anywhere leaves neither a use
// too many nor one too few. A use count (SharedDLLs) and the kept list are two stores that cannot
// change together, so each change of a count is written, in the same registry transaction, as a
// mark below the plug-in's record; the kept list follows, and the mark goes last. The next reading
// of the list finishes what a mark says (FinishUseChanges).
//   zel::plugin::SharedUses uses(plugin);
//   bool foreign = false;
//   if (uses.PrepareSharedUse(path, foreign) && copy(path)) uses.CountSharedUse(path, foreign, owned);
#include <functional>
#include <string>

#include "plugin/KeptList.h"
#include "plugin/KeptListFile.h"
#include "support/Clogger.h"

class zelPlugin;

namespace zel::plugin {

class SharedUses : public Clogger {
public:
  explicit SharedUses(const zelPlugin& plugin) : m_plugin(plugin), m_kept(plugin) {}

  // Whether the shared file `path`, which the plug-in does not count yet, had another user before
  // this plug-in laid it down: as an earlier run that stopped recorded it, else IsForeignFile, then
  // recorded below the record. False (logged) when that cannot be recorded.
  bool PrepareSharedUse(const std::wstring& path, bool& foreign) const;
  // Whether the shared file `path` is on the PC without a use count (IsUncountedFile), asked before
  // it is laid down; one that cannot be looked at is logged and counts as such.
  bool IsForeignFile(const std::wstring& path) const;
  // Adds this plug-in's use of the shared file `path` and lists it in `owned`; a `foreign` file
  // (IsForeignFile before the copy) first gets the use of whoever put it there. False (logged)
  // when the count or the list could not be written.
  bool CountSharedUse(const std::wstring& path, bool foreign, KeptList& owned) const;
  // Gives back the use `held` lists, takes it out of the list, and deletes the file when that was
  // its last use. False (logged) when something of it is left for the next removal.
  bool GiveBackSharedUse(const std::wstring& path, KeptList& held) const;
  // Deletes a file the plug-in owns; a missing one counts as deleted. False (logged) otherwise.
  bool DeleteOwnedFile(const std::wstring& path) const;
  // Finishes the changes of use counts a run that stopped left marked: a use counted is listed in
  // `list`, one given back leaves it (and its file goes when nobody counts it). Called as the kept
  // list is read for an install, update or removal. False when a file could not be deleted.
  bool FinishUseChanges(KeptList& list) const;

private:
  // Runs `apply` (the count's change; false when it failed) and marks `path` as changed ("+"
  // counted, "-" given back) below the record, in one registry transaction: both or neither.
  bool ChangeUse(const std::wstring& path, wchar_t change, const std::function<bool()>& apply) const;
  void ForgetUseChange(const std::wstring& path) const;

  const zelPlugin& m_plugin;
  KeptListFile m_kept;
};

} // namespace zel::plugin
