#pragma once
// Taking away what the plug-in owns and no longer keeps: the registry values its registry files
// added, its help values, its files (a shared one only by giving back its use) and the directories
// left empty. An install or update retires what only the version before it had; the uninstall
// retires everything. What could not be taken away stays in the kept list for the next removal.
//   zel::plugin::OwnedRetirement retire(plugin);
//   const KeptList list = retire.Retired(owned, next);   // once the install is whole
#include "plugin/KeptList.h"
#include "plugin/KeptListFile.h"
#include "plugin/SharedUses.h"
#include "support/Clogger.h"

class zelPlugin;

namespace zel::plugin {

class OwnedRetirement : public Clogger {
public:
  explicit OwnedRetirement(zelPlugin& plugin) : m_plugin(plugin), m_kept(plugin), m_uses(plugin) {}

  // Whether the files go with the plug-in (kUninstall) or because the version now installed no
  // longer has them (kDropped, each logged).
  enum class Why { kUninstall, kDropped };
  // Takes away what `old` owns and `next` does not (its registry values went before): its help
  // values, its files (a shared one only by giving back the use `old` counted, and deleted when it
  // was the last), then the directories of the languages `next` no longer has. `next.counted`
  // loses what was given back; each use given back leaves the kept list at once, so that no later
  // removal gives it back twice. False when a file or help value the list names could not be
  // removed (each is logged); a missing one counts as removed.
  bool RetireOwned(const KeptList& old, KeptList& next, Why why);
  // The list to keep once an install or update is whole: `next`, after what only `owned` names was
  // taken away (kDropped); when some of it stayed, `next` with `owned`'s sets as well.
  KeptList Retired(const KeptList& owned, KeptList next);
  // Takes back what the imports of `old`'s registry files added: of every one (`all`), or of those
  // `next` no longer lists in the same set. Done before the registry files of `next` are imported,
  // which may set values in the same keys. False when some of it is left (logged).
  bool TakeBackRegistryValues(const KeptList& old, const KeptList& next, bool all);

private:
  // `held`: the files whose use the plug-in still counts, kept in the list as they change.
  bool RemoveOwnedFile(const OwnedFile& owned, KeptList& held) const;

  zelPlugin& m_plugin;
  KeptListFile m_kept;
  SharedUses m_uses;
};

} // namespace zel::plugin
