#pragma once
// What each registry file of a plug-in added to the registry, kept below the plug-in's own record
// (OwnedRegistryKey) so that its removal takes back exactly that, whatever became of the file or the
// catalogue since. One subkey per file ("1", "2", ...):
//   File         the entry as the plug-in's set names it ("tool.reg")
//   Key<n>       a key the file created: removed with everything below it
//   Parent<n>    a key created on the way to one of them: removed once nothing is left in it
//   ValueKey<n>, ValueName<n>
//                a value the file added to a key the plug-in did not create: removed alone
// Keys are written as registry files name them ("HKEY_LOCAL_MACHINE\Software\Vendor").
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zel::plugin {

struct OwnedRegistry {
  struct Value {
    std::wstring key;
    std::wstring name;
  };
  std::wstring file;
  std::vector<std::wstring> keys;
  std::vector<std::wstring> parents;
  std::vector<Value> values;

  bool Empty() const { return keys.empty() && parents.empty() && values.empty(); }
  // Adds what `more` lists and this does not (keys and names compared without regard to case).
  void Merge(const OwnedRegistry& more);
};

// Every file's record of plug-in `pluginId` into `all`; none when it has no list (also when it was
// installed before the tool kept one). Returns the first error of a registry call that failed
// otherwise than for a missing key: a list that cannot be read whole.
[[nodiscard]] platform::ErrorCode ReadOwnedRegistry(const std::wstring& pluginId,
                                                    std::vector<OwnedRegistry>& all);

// The record of `file`, when the plug-in has one.
std::optional<OwnedRegistry> FindOwnedRegistry(const std::vector<OwnedRegistry>& all,
                                               const std::wstring& file);

// Replaces the record of `owned.file` (or adds it) with `owned`, which starts with what the record
// held (OwnedRegistry::Merge keeps the order). Returns the first error of a registry call.
[[nodiscard]] platform::ErrorCode WriteOwnedRegistry(const std::wstring& pluginId,
                                                     const OwnedRegistry& owned);

// Drops the record of `file`. Returns the first error of a registry call (a missing one is none).
[[nodiscard]] platform::ErrorCode ForgetOwnedRegistry(const std::wstring& pluginId, const std::wstring& file);

// Where a removal stopped: the key, the value name (empty for a key) and the registry's error.
using RemovalProblem =
    std::function<void(const std::wstring& key, const std::wstring& value, platform::ErrorCode)>;
// What the removal passed over because the protected list forbids it whoever added it.
using RemovalRefusal = std::function<void(const std::wstring& key, const std::wstring& value)>;

// Takes back what `owned` lists: its values, its keys with everything below them, then the keys it
// created on the way when they are empty. A fixed or sealed key is never deleted, and nothing in a
// sealed one, whatever the list says (it lies in the registry, where an administrator can edit it).
// What is already gone counts as removed. True unless a registry call failed (what the protected
// list keeps is not the plug-in's to take back, and does not count).
bool RemoveOwnedRegistry(const OwnedRegistry& owned, const std::wstring& pluginId,
                         const RemovalProblem& problem, const RemovalRefusal& refusal);

} // namespace zel::plugin
