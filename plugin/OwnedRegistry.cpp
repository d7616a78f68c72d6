/*
 * Records, under the plug-in's OwnedRegistryKey in HKLM, one numbered subkey per imported registry
 * file. Each subkey holds File, Key1…, Parent1… and ValueKey/ValueName pairs naming what the
 * import added. ReadNumbered is the one reader behind every entry point. WriteOwnedRegistry reuses
 * the file's subkey or takes the highest number plus one, and ForgetOwnedRegistry deletes the
 * file's subkeys and the root once none are left. RemoveOwnedRegistry undoes a record in three
 * passes: values, then keys, then empty parents. It skips protected keys and reports through the
 * two callbacks. Every handle is held in a Key, which closes it when it goes out of scope.
 */
#include "plugin/OwnedRegistry.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/ProtectedKeys.h"

namespace zel::plugin {
namespace {

namespace pf = zel::platform;
namespace err = zel::platform::err;

// An open key, closed when it goes.
class Key {
public:
  Key() = default;
  // Not copyable, so each handle is closed exactly once.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (handle_) (void)pf::Sys().regCloseKey(handle_); // fails only for a key that is not open
  }
  pf::ErrorCode Open(pf::RegKey parent, const std::wstring& path, std::uint32_t access) {
    return pf::Sys().regOpenKey(parent, path, access, handle_);
  }
  pf::ErrorCode Create(pf::RegKey parent, const std::wstring& path) {
    return pf::Sys().regCreateKey(parent, path, pf::kKeyAllAccess, handle_);
  }
  pf::RegKey Handle() const { return handle_; }

private:
  pf::RegKey handle_ = 0;
};

// Returns empty for a missing value, a failed read or a type other than REG_SZ. Callers treat
// empty as the end of a list.
std::wstring ReadText(pf::RegKey key, const std::wstring& name) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (pf::Sys().regQueryValue(key, name, type, data) != err::kSuccess || type != pf::kRegSz) return {};
  std::wstring value = text::FromUtf16Le(data.data(), data.size());
  // Cuts at the first NUL, which drops the stored terminator and anything after it.
  if (const std::size_t nul = value.find(L'\0'); nul != std::wstring::npos) value.resize(nul);
  return value;
}

pf::ErrorCode WriteText(pf::RegKey key, const std::wstring& name, const std::wstring& value) {
  std::vector<std::uint8_t> data = text::ToUtf16Le(value);
  // Two zero bytes form the UTF-16 NUL terminator that REG_SZ data carries.
  data.push_back(0);
  data.push_back(0);
  return pf::Sys().regSetValue(key, name, pf::kRegSz, data);
}

// Values "<prefix>1", "<prefix>2", ... up to the first missing one.
std::vector<std::wstring> ReadList(pf::RegKey key, const std::wstring& prefix) {
  std::vector<std::wstring> list;
  for (int n = 1;; ++n) {
    std::wstring value = ReadText(key, prefix + std::to_wstring(n));
    // An empty text also ends the list. With Key1, Key2 and Key4 present, only the first two are
    // read.
    if (value.empty()) return list;
    list.push_back(std::move(value));
  }
}

OwnedRegistry ReadOne(pf::RegKey key) {
  OwnedRegistry owned;
  owned.file = ReadText(key, L"File");
  owned.keys = ReadList(key, L"Key");
  owned.parents = ReadList(key, L"Parent");
  for (int n = 1;; ++n) {
    const std::wstring name = std::to_wstring(n);
    // A value name may be empty (the default value), so the key decides where the list ends.
    const std::wstring valueKey = ReadText(key, L"ValueKey" + name);
    // ValueName is read even when it is empty, because an empty name stands for the default value.
    if (valueKey.empty()) break;
    owned.values.push_back({valueKey, ReadText(key, L"ValueName" + name)});
  }
  return owned;
}

// The subkey name is kept so that a rewrite or a delete reaches the same entry it was read from.
struct Numbered {
  std::wstring subkey;
  OwnedRegistry owned;
};

pf::ErrorCode ReadNumbered(const std::wstring& pluginId, std::vector<Numbered>& all) {
  all.clear();
  Key root;
  if (const pf::ErrorCode rc =
          root.Open(pf::kHkeyLocalMachine, OwnedRegistryKey(pluginId).SubKey(), pf::kKeyRead);
      rc != err::kSuccess)
    return rc == err::kFileNotFound ? err::kSuccess : rc;
  std::wstring name;
  for (std::uint32_t index = 0;; ++index) {
    const pf::ErrorCode listed = pf::Sys().regEnumKey(root.Handle(), index, name);
    if (listed == err::kNoMoreItems) return err::kSuccess;
    // Any other failure returns at once, leaving `all` holding the entries read so far.
    if (listed != err::kSuccess) return listed;
    Key one;
    if (const pf::ErrorCode rc = one.Open(root.Handle(), name, pf::kKeyRead); rc != err::kSuccess) return rc;
    OwnedRegistry owned = ReadOne(one.Handle());
    // Subkeys without a File are left out of the list. They count neither toward the highest
    // number in WriteOwnedRegistry nor toward what ForgetOwnedRegistry has left.
    if (!owned.file.empty()) all.push_back({name, std::move(owned)});
  }
}

bool SameKey(const std::wstring& a, const std::wstring& b) { return text::EqualsNoCase(a, b); }

// The first error of a run of registry calls.
struct FirstError {
  pf::ErrorCode code = err::kSuccess;
  // Later calls still run; only the first failure's code is kept.
  void operator()(pf::ErrorCode rc) {
    if (code == err::kSuccess) code = rc;
  }
};

bool IsEmptyKey(const RegistryKeyPath& key) {
  Key open;
  // A key that cannot be opened counts as not empty, so such a parent is kept rather than deleted.
  if (open.Open(key.hive, key.SubKey(), pf::kKeyRead) != err::kSuccess) return false;
  std::wstring name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  return pf::Sys().regEnumKey(open.Handle(), 0, name) == err::kNoMoreItems &&
         pf::Sys().regEnumValue(open.Handle(), 0, name, type, data) == err::kNoMoreItems;
}

bool MayDelete(const RegistryKeyPath& key, const std::wstring& pluginId) {
  return !HoldsFixedOrSealedKey(key, pluginId);
}

} // namespace

void OwnedRegistry::Merge(const OwnedRegistry& more) {
  auto addKey = [](std::vector<std::wstring>& list, const std::wstring& key) {
    // Keys and parents are compared without regard to case. New ones are appended, and `file` is
    // left as it is.
    if (std::none_of(list.begin(), list.end(), [&](const std::wstring& k) { return SameKey(k, key); }))
      list.push_back(key);
  };
  for (const std::wstring& key : more.keys) addKey(keys, key);
  for (const std::wstring& key : more.parents) addKey(parents, key);
  for (const Value& value : more.values) {
    // A value is a repeat only when both its key and its name match.
    const bool known = std::any_of(values.begin(), values.end(), [&](const Value& v) {
      return SameKey(v.key, value.key) && text::EqualsNoCase(v.name, value.name);
    });
    if (!known) values.push_back(value);
  }
}

pf::ErrorCode ReadOwnedRegistry(const std::wstring& pluginId, std::vector<OwnedRegistry>& all) {
  all.clear();
  std::vector<Numbered> numbered;
  const pf::ErrorCode rc = ReadNumbered(pluginId, numbered);
  // The list is filled even when `rc` reports a read error, so it may be partial.
  for (Numbered& one : numbered) all.push_back(std::move(one.owned));
  return rc;
}

std::optional<OwnedRegistry> FindOwnedRegistry(const std::vector<OwnedRegistry>& all,
                                               const std::wstring& file) {
  for (const OwnedRegistry& owned : all)
    if (text::EqualsNoCase(owned.file, file)) return owned;
  return std::nullopt;
}

pf::ErrorCode WriteOwnedRegistry(const std::wstring& pluginId, const OwnedRegistry& owned) {
  std::vector<Numbered> all;
  // Without the whole list the file's own entry could be written twice.
  if (const pf::ErrorCode rc = ReadNumbered(pluginId, all); rc != err::kSuccess) return rc;
  std::wstring subkey;
  int highest = 0;
  for (const Numbered& one : all) {
    highest = std::max(highest, text::ToInt(one.subkey));
    if (text::EqualsNoCase(one.owned.file, owned.file)) subkey = one.subkey;
  }
  // For example, with subkeys "1", "2" and "5" and none for this file, the new subkey is "6".
  if (subkey.empty()) subkey = std::to_wstring(highest + 1);
  const std::wstring path = OwnedRegistryKey(pluginId).SubKey() + L"\\" + subkey;
  FirstError error;
  // Written over the old list in place, never after deleting it: a run that stops half way keeps
  // every entry the old list had (the new list starts with them, in their order).
  Key key;
  // Create opens the subkey if it already exists.
  if (const pf::ErrorCode rc = key.Create(pf::kHkeyLocalMachine, path); rc != err::kSuccess) return rc;
  error(WriteText(key.Handle(), L"File", owned.file));
  for (std::size_t i = 0; i < owned.keys.size(); ++i)
    error(WriteText(key.Handle(), L"Key" + std::to_wstring(i + 1), owned.keys[i]));
  for (std::size_t i = 0; i < owned.parents.size(); ++i)
    error(WriteText(key.Handle(), L"Parent" + std::to_wstring(i + 1), owned.parents[i]));
  // Numbers past this record's counts are not deleted. ReadOne reads any old ones there back after
  // the new ones.
  for (std::size_t i = 0; i < owned.values.size(); ++i) {
    error(WriteText(key.Handle(), L"ValueKey" + std::to_wstring(i + 1), owned.values[i].key));
    error(WriteText(key.Handle(), L"ValueName" + std::to_wstring(i + 1), owned.values[i].name));
  }
  return error.code;
}

pf::ErrorCode ForgetOwnedRegistry(const std::wstring& pluginId, const std::wstring& file) {
  FirstError error;
  std::vector<Numbered> all;
  // A read error is kept, but the entries that were read are still deleted.
  error(ReadNumbered(pluginId, all));
  std::size_t left = all.size();
  for (const Numbered& one : all) {
    if (!text::EqualsNoCase(one.owned.file, file)) continue;
    const pf::ErrorCode rc = pf::Sys().regDeleteTree(
        pf::kHkeyLocalMachine, OwnedRegistryKey(pluginId).SubKey() + L"\\" + one.subkey);
    // A subkey already gone is not an error and counts as removed.
    if (rc != err::kFileNotFound) error(rc);
    if (rc == err::kSuccess || rc == err::kFileNotFound) --left;
  }
  // The list's own key goes with its last entry.
  if (error.code == err::kSuccess && left == 0) {
    const pf::ErrorCode rc =
        pf::Sys().regDeleteKey(pf::kHkeyLocalMachine, OwnedRegistryKey(pluginId).SubKey());
    if (rc != err::kFileNotFound) error(rc);
  }
  return error.code;
}

bool RemoveOwnedRegistry(const OwnedRegistry& owned, const std::wstring& pluginId,
                         const RemovalProblem& problem, const RemovalRefusal& refusal) {
  // Only failures clear `complete`; refusals leave it true.
  bool complete = true;
  auto fail = [&](const std::wstring& key, const std::wstring& value, pf::ErrorCode rc) {
    complete = false;
    if (problem) problem(key, value, rc);
  };
  auto refuse = [&](const std::wstring& key, const std::wstring& value) {
    if (refusal) refusal(key, value);
  };
  for (const OwnedRegistry::Value& value : owned.values) {
    RegistryKeyPath key;
    // Text that does not resolve to a key is skipped without a report.
    if (ResolveKeyText(value.key, key) != KeyResolution::kResolved) continue;
    // Values are refused only under a sealed key, while keys and parents are refused by MayDelete
    // on fixed or sealed keys.
    if (Protection(key, pluginId) == KeyProtection::kSealed) {
      refuse(value.key, value.name);
      continue;
    }
    Key open;
    const pf::ErrorCode opened = open.Open(key.hive, key.SubKey(), pf::kKeyAllAccess);
    // A missing key means its value is already gone.
    if (opened == err::kFileNotFound) continue;
    if (opened != err::kSuccess) {
      fail(value.key, value.name, opened);
      continue;
    }
    const pf::ErrorCode rc = pf::Sys().regDeleteValue(open.Handle(), value.name);
    if (rc != err::kSuccess && rc != err::kFileNotFound) fail(value.key, value.name, rc);
  }
  for (const std::wstring& text : owned.keys) {
    RegistryKeyPath key;
    if (ResolveKeyText(text, key) != KeyResolution::kResolved) continue;
    if (!MayDelete(key, pluginId)) {
      refuse(text, {});
      continue;
    }
    const pf::ErrorCode rc = pf::Sys().regDeleteTree(key.hive, key.SubKey());
    if (rc != err::kSuccess && rc != err::kFileNotFound) fail(text, {}, rc);
  }
  // Deepest first, so that a parent emptied by its child's removal goes too.
  std::vector<RegistryKeyPath> parents;
  for (const std::wstring& text : owned.parents) {
    RegistryKeyPath key;
    // Parents that do not resolve, or that may not be deleted, are dropped without a refusal.
    if (ResolveKeyText(text, key) == KeyResolution::kResolved && MayDelete(key, pluginId))
      parents.push_back(key);
  }
  // The sort is stable, deepest first. A\B\C (three parts) comes before A\B (two), so removing C
  // can leave B empty in time for its own turn.
  std::stable_sort(parents.begin(), parents.end(), [](const RegistryKeyPath& a, const RegistryKeyPath& b) {
    return a.parts.size() > b.parts.size();
  });
  for (const RegistryKeyPath& key : parents) {
    // Someone else's keys or values below it keep it.
    if (!IsEmptyKey(key)) continue;
    const pf::ErrorCode rc = pf::Sys().regDeleteKey(key.hive, key.SubKey());
    if (rc != err::kSuccess && rc != err::kFileNotFound) fail(key.Text(), {}, rc);
  }
  return complete;
}

} // namespace zel::plugin
