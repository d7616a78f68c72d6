#pragma once
// The registry keys no plug-in's registry file may take from the PC, in one list: what the system,
// the client, the tool and the other plug-ins keep there.
//
// Three grades, from the strictest:
//   kSealed    the tool's own keys (its settings, the list of what a plug-in added) and every
//              plug-in record other than the plug-in's own: a plug-in's file writes nothing there,
//              not even a new value or key.
//   kFixed     a hive root, Software, the system's keys the tool uses (SharedDLLs, Help), the client's
//              keys, the plug-in root, the roots of the protected trees below, and every key above
//              one of them: never deleted, never counted as a plug-in's own even when a plug-in's
//              file happened to create it; a value already there is neither changed nor deleted.
//   kProtected a key below a protected tree (System and the others of the list, the client's
//              component records): one that exists is not deleted and its values are not changed
//              or deleted, unless the plug-in added them.
// Everywhere a plug-in may add a value or a key; what it added it may change and take back.
//
// Keys are judged in the form in which the registry keeps them: HKEY_CLASSES_ROOT and
// HKEY_CURRENT_CONFIG as the keys of HKEY_LOCAL_MACHINE they show, components compared without
// regard to case.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zel::plugin {

// A key as the registry keeps it: HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER and its components.
struct RegistryKeyPath {
  platform::RegKey hive = 0;
  std::vector<std::wstring> parts;
  bool operator==(const RegistryKeyPath& other) const;
  // Whether `this` is `other` or a key below it.
  bool IsAtOrBelow(const RegistryKeyPath& other) const;
  // The parent key (a hive root has none: it is returned as it is).
  RegistryKeyPath Parent() const;
  // "HKEY_LOCAL_MACHINE\Software\..." (the name a registry file and the tool's records use).
  std::wstring Text() const;
  // The subkey path below the hive, for the registry calls.
  std::wstring SubKey() const;
};

enum class KeyResolution {
  kResolved,
  kNoRoot,      // no root the machine keeps: the registry tools touch nothing there
  kBadPathname, // an empty component or a leading backslash: the registry refuses the path
};

// Reads a key named as a registry file's header names it or as the tool's records store it. Short
// root names (HKLM) are read too: the project's import passes them by, but a REGEDIT that takes
// them must not find a way past the check.
KeyResolution ResolveKeyText(const std::wstring& text, RegistryKeyPath& key);

enum class KeyProtection { kNone, kProtected, kFixed, kSealed };

// How `key` is protected from the files of plug-in `pluginId`.
KeyProtection Protection(const RegistryKeyPath& key, const std::wstring& pluginId);

// Whether deleting `key` with everything below it would take a fixed or sealed key along (the key
// itself, or a key below it).
bool HoldsFixedOrSealedKey(const RegistryKeyPath& key, const std::wstring& pluginId);

// The key below the plug-in's own record where the tool keeps what the plug-in's registry files
// added (sealed: the plug-in's files cannot rewrite it).
RegistryKeyPath OwnedRegistryKey(const std::wstring& pluginId);

} // namespace zel::plugin
