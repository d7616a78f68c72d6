#pragma once
// The root keys as the registry tools name them: full names (HKEY_LOCAL_MACHINE), and in `reg`
// also the short ones (HKLM).
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace zel::regfile {

struct RegRoot {
  const wchar_t* fullName;
  const wchar_t* shortName; // "" when there is none
  platform::RegKey key;
  bool available; // false: a root this machine does not keep (HKEY_USERS, ...)
};

struct KeyPath {
  const RegRoot* root = nullptr;
  std::wstring subKey; // without a trailing backslash
  // The name as the tools print it: the root's full name, then the subkey.
  std::wstring FullName() const;
};

// Splits "ROOT\sub\key" (root compared without regard to case). False when the first component
// names no root.
bool ParseKeyPath(std::wstring_view path, bool allowShortNames, KeyPath& out);

} // namespace zel::regfile
