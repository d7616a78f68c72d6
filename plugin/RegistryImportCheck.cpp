/*
 * Replays a parsed registry file item by item against the live registry, through
 * zel::platform::Sys(), to decide before import whether any line would touch what the protected
 * list guards and the plug-in does not own. CheckRegistryImport feeds each item in turn to one
 * Walk. The Walk tracks the key left open by the last header, the keys and values the file has
 * created or deleted so far, and what the plug-in's earlier files own. Reads go through LiveKey
 * and LiveValue, and a failed read refuses the item that needed it. The first refused item ends
 * the check; only a file that passes gets the Walk's record of what it adds.
 */
#include "plugin/RegistryImportCheck.h"

#include <algorithm>
#include <optional>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/ProtectedKeys.h"

namespace zel::plugin {
namespace {

namespace pf = zel::platform;
namespace err = zel::platform::err;
using regfile::RegFileItem;

// What the registry says of a key or value: there, not there, or an error (what cannot be read
// cannot be judged, and the file is refused).
struct Lookup {
  bool found = false;
  pf::ErrorCode error = err::kSuccess;
};

// Maps a registry return code: success means present, kFileNotFound means absent with no error,
// and any other code means absent with that code kept, so a failed read is never taken for a
// missing key.
Lookup Answer(pf::ErrorCode rc) {
  if (rc == err::kSuccess) return {true, err::kSuccess};
  if (rc == err::kFileNotFound) return {false, err::kSuccess};
  return {false, rc};
}

// Opens the key for reading only to learn whether it is there; a handle that was opened is closed
// at once.
Lookup LiveKey(const RegistryKeyPath& key) {
  pf::RegKey opened = 0;
  const Lookup lookup = Answer(pf::Sys().regOpenKey(key.hive, key.SubKey(), pf::kKeyRead, opened));
  if (lookup.found) (void)pf::Sys().regCloseKey(opened); // fails only for a key that is not open
  return lookup;
}

Lookup LiveValue(const RegistryKeyPath& key, const std::wstring& name) {
  pf::RegKey opened = 0;
  const Lookup open = Answer(pf::Sys().regOpenKey(key.hive, key.SubKey(), pf::kKeyRead, opened));
  // A key that is missing or unreadable answers for the value too, with the open's error, if any,
  // passed on.
  if (!open.found) return open;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  // The type and data are read and discarded; only whether the query succeeded counts.
  const Lookup lookup = Answer(pf::Sys().regQueryValue(opened, name, type, data));
  (void)pf::Sys().regCloseKey(opened); // fails only for a key that is not open
  return lookup;
}

std::wstring Quoted(const std::wstring& name) {
  // The empty name is the key's default value, which a registry file writes as @.
  return name.empty() ? L"@ (the default value)" : L"\"" + name + L"\"";
}

// Walks the file's items as the import applies them: the key the value lines go to, what the file
// has created and deleted so far, and what the plug-in already owns.
class Walk {
public:
  // Owned keys and values whose text no longer resolves are dropped here, so they grant nothing
  // later.
  Walk(const std::wstring& pluginId, const std::vector<OwnedRegistry>& owned) : pluginId_(pluginId) {
    for (const OwnedRegistry& file : owned) {
      for (const std::wstring& text : file.keys) AddResolved(text, ownedKeys_);
      for (const OwnedRegistry::Value& value : file.values) {
        RegistryKeyPath key;
        if (ResolveKeyText(value.key, key) == KeyResolution::kResolved)
          ownedValues_.push_back({key, value.name});
      }
    }
  }

  // False (with the reason) when the item must not be applied.
  bool Apply(const RegFileItem& item, std::wstring& reason) {
    bool allowed = true;
    switch (item.kind) {
    case RegFileItem::Kind::kKey: allowed = OpenKey(item.key, reason); break;
    case RegFileItem::Kind::kDeleteKey: allowed = DeleteKey(item.key, reason); break;
    case RegFileItem::Kind::kSetValue: allowed = SetValue(item.name, reason); break;
    case RegFileItem::Kind::kDeleteValue: allowed = DeleteValue(item.name, reason); break;
    case RegFileItem::Kind::kProblem: break; // the import skips it and keeps its key open
    }
    // Found records a read error during this item's own lookups; an item that would otherwise pass
    // is refused, since its verdict rested on a read that failed.
    if (allowed && readError_ != err::kSuccess) {
      reason =
          L"need the key " + unreadKey_ + L", which cannot be read (rc=" + std::to_wstring(readError_) + L")";
      return false;
    }
    return allowed;
  }

  OwnedRegistry Added() const {
    OwnedRegistry added;
    // created_ holds keys the file creates itself and parents_ the missing ancestors the import
    // creates on the way; the record keeps them apart.
    for (const RegistryKeyPath& key : created_) added.keys.push_back(key.Text());
    for (const RegistryKeyPath& key : parents_) added.parents.push_back(key.Text());
    for (const OwnedValue& value : values_) added.values.push_back({value.key.Text(), value.name});
    return added;
  }

private:
  struct OwnedValue {
    RegistryKeyPath key;
    std::wstring name;
  };

  static void AddResolved(const std::wstring& text, std::vector<RegistryKeyPath>& list) {
    RegistryKeyPath key;
    if (ResolveKeyText(text, key) == KeyResolution::kResolved) list.push_back(key);
  }
  static bool Contains(const std::vector<RegistryKeyPath>& list, const RegistryKeyPath& key) {
    return std::any_of(list.begin(), list.end(), [&](const RegistryKeyPath& k) { return k == key; });
  }
  static bool Below(const std::vector<RegistryKeyPath>& list, const RegistryKeyPath& key) {
    return std::any_of(list.begin(), list.end(),
                       [&](const RegistryKeyPath& k) { return key.IsAtOrBelow(k); });
  }
  static bool HasValue(const std::vector<OwnedValue>& list, const RegistryKeyPath& key,
                       const std::wstring& name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const OwnedValue& v) { return v.key == key && text::EqualsNoCase(v.name, name); });
  }

  // Owning a key owns its whole subtree, whether the plug-in had it before or this file created
  // it.
  bool TreeOwned(const RegistryKeyPath& key) const { return Below(ownedKeys_, key) || Below(created_, key); }
  bool ValueOwned(const RegistryKeyPath& key, const std::wstring& name) const {
    return TreeOwned(key) || HasValue(ownedValues_, key, name) || HasValue(values_, key, name);
  }
  bool Found(const Lookup& lookup, const RegistryKeyPath& key) const {
    // Only the first error is kept; later ones leave readError_ and unreadKey_ as they were, which
    // is why both are mutable for these const lookups.
    if (lookup.error != err::kSuccess && readError_ == err::kSuccess) {
      readError_ = lookup.error;
      unreadKey_ = key.Text();
    }
    return lookup.found;
  }
  bool KeyExistsNow(const RegistryKeyPath& key) const {
    // Keys this file has created count as present without a registry read; a key at or below one
    // the file deleted counts as absent even if the live registry still has it.
    if (Contains(created_, key) || Contains(parents_, key)) return true;
    return !Below(deleted_, key) && Found(LiveKey(key), key);
  }
  bool ValueExistedBefore(const RegistryKeyPath& key, const std::wstring& name) const {
    // Only values the live registry already holds count here; values set earlier in this file are
    // tracked in values_ instead.
    return !Below(deleted_, key) && Found(LiveValue(key, name), key);
  }
  static bool Guarded(KeyProtection protection) {
    return protection == KeyProtection::kFixed || protection == KeyProtection::kProtected;
  }

  // kResolved, or the reason the item is refused in `reason` (a key with no root: `key` unset).
  bool Resolve(const std::wstring& text, std::optional<RegistryKeyPath>& key, std::wstring& reason) const {
    RegistryKeyPath resolved;
    switch (ResolveKeyText(text, resolved)) {
    // A header with no recognised root leaves no key open, so its value lines are skipped as the
    // import skips them.
    case KeyResolution::kNoRoot: key.reset(); return true;
    case KeyResolution::kBadPathname:
      reason = L"name the key " + text + L", which is no key name the registry takes";
      return false;
    case KeyResolution::kResolved: key = resolved; return true;
    }
    return true;
  }

  bool OpenKey(const std::wstring& text, std::wstring& reason) {
    // Reset first, so that a rootless header leaves no key open for the value lines after it.
    current_.reset();
    std::optional<RegistryKeyPath> key;
    if (!Resolve(text, key, reason)) return false;
    if (!key) return true;
    const KeyProtection protection = Protection(*key, pluginId_);
    if (protection == KeyProtection::kSealed) {
      reason = L"write into the key " + key->Text() + L", which only the installer writes";
      return false;
    }
    if (!KeyExistsNow(*key)) {
      // A kFixed key, or one already inside an owned tree, is not recorded, so it is never the
      // plug-in's to take back.
      if (protection != KeyProtection::kFixed && !TreeOwned(*key)) created_.push_back(*key);
      // Climbs toward the hive until an ancestor exists: for A\B\C with only A present, B is
      // recorded as a parent and the loop stops at A; empty parts is the hive itself.
      for (RegistryKeyPath parent = key->Parent(); !parent.parts.empty(); parent = parent.Parent()) {
        if (KeyExistsNow(parent)) break;
        if (Protection(parent, pluginId_) != KeyProtection::kFixed && !TreeOwned(parent))
          parents_.push_back(parent);
      }
    }
    current_ = *key;
    return true;
  }

  bool DeleteKey(const std::wstring& text, std::wstring& reason) {
    current_.reset();
    std::optional<RegistryKeyPath> key;
    if (!Resolve(text, key, reason)) return false;
    if (!key) return true;
    // A key holding a fixed or sealed key is always refused; a protected key only when it exists
    // now and no owned tree covers it, so deleting an absent protected key passes.
    const bool protectedKey =
        HoldsFixedOrSealedKey(*key, pluginId_) ||
        (Protection(*key, pluginId_) == KeyProtection::kProtected && KeyExistsNow(*key) && !TreeOwned(*key));
    if (protectedKey) {
      reason = L"delete the protected key " + key->Text();
      return false;
    }
    // Deleting a key takes back everything this file created at or below it, and later lookups
    // there see it as gone.
    auto gone = [&](const RegistryKeyPath& k) { return k.IsAtOrBelow(*key); };
    created_.erase(std::remove_if(created_.begin(), created_.end(), gone), created_.end());
    parents_.erase(std::remove_if(parents_.begin(), parents_.end(), gone), parents_.end());
    values_.erase(
        std::remove_if(values_.begin(), values_.end(), [&](const OwnedValue& v) { return gone(v.key); }),
        values_.end());
    deleted_.push_back(*key);
    return true;
  }

  bool SetValue(const std::wstring& name, std::wstring& reason) {
    if (!current_) return true; // the import has no key open and skips the line
    const RegistryKeyPath& key = *current_;
    // Looked up before the protection check, since the answer also decides below whether the value
    // is recorded as added.
    const bool existed = ValueExistedBefore(key, name);
    if (existed && Guarded(Protection(key, pluginId_)) && !ValueOwned(key, name)) {
      reason = L"change the value " + Quoted(name) + L" of the protected key " + key.Text();
      return false;
    }
    // Only a value new to the registry and not yet owned is recorded; changing an existing
    // unguarded value does not make it the plug-in's.
    if (!existed && !ValueOwned(key, name)) values_.push_back({key, name});
    return true;
  }

  bool DeleteValue(const std::wstring& name, std::wstring& reason) {
    if (!current_) return true;
    const RegistryKeyPath& key = *current_;
    // The guard is tested first, so the registry is read only for guarded keys; a value that was
    // absent before, or is owned, may be deleted.
    if (Guarded(Protection(key, pluginId_)) && ValueExistedBefore(key, name) && !ValueOwned(key, name)) {
      reason = L"delete the value " + Quoted(name) + L" of the protected key " + key.Text();
      return false;
    }
    // A value this file set and now deletes is no longer one of its additions.
    values_.erase(
        std::remove_if(values_.begin(), values_.end(),
                       [&](const OwnedValue& v) { return v.key == key && text::EqualsNoCase(v.name, name); }),
        values_.end());
    return true;
  }

  // Held by reference: the caller's string must outlive the Walk.
  const std::wstring& pluginId_;
  std::vector<RegistryKeyPath> ownedKeys_;
  std::vector<OwnedValue> ownedValues_;
  std::vector<RegistryKeyPath> created_;
  std::vector<RegistryKeyPath> parents_;
  std::vector<OwnedValue> values_;
  std::vector<RegistryKeyPath> deleted_;
  // The key the last header opened; empty after a key deletion or a header with no root.
  std::optional<RegistryKeyPath> current_;
  // The first key the walk could not read.
  mutable pf::ErrorCode readError_ = err::kSuccess;
  mutable std::wstring unreadKey_;
};

} // namespace

ImportCheck CheckRegistryImport(const regfile::RegFile& file, const std::wstring& pluginId,
                                const std::vector<OwnedRegistry>& owned) {
  ImportCheck check;
  Walk walk(pluginId, owned);
  // Items go in file order, since each verdict depends on what earlier items created, deleted or
  // opened.
  for (const RegFileItem& item : file.items) {
    if (!walk.Apply(item, check.reason)) {
      check.refused = true;
      check.line = item.line;
      return check;
    }
  }
  // Reached only by a file that passes; a refused one returns with reason and line set and added
  // left empty.
  check.added = walk.Added();
  return check;
}

regfile::RegFile ParseAsImported(const std::vector<std::uint8_t>& bytes) {
  // Only an FF FE start selects 0 in place of the ANSI code page; any other start, including FE
  // FF, is read with the ANSI code page.
  const bool unicode = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  return regfile::ParseRegFile(bytes, unicode ? 0 : pf::Sys().ansiCodePage());
}

} // namespace zel::plugin
