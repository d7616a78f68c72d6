// reg query KEY [/v NAME | /ve] [/s]
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tools/reg/RegCommands.h"
#include "tools/reg/RegConsole.h"
#include "tools/reg/RegText.h"
#include "tools/regfile/RegRoots.h"

namespace zel::reg {
namespace {

using platform::ErrorCode;
using platform::RegKey;
using platform::Sys;
using regfile::Bytes;
namespace err = platform::err;

std::wstring ValueLines(RegKey key) {
  std::wstring lines, name;
  std::uint32_t type = 0;
  Bytes data;
  for (std::uint32_t i = 0; Sys().regEnumValue(key, i, name, type, data) == err::kSuccess; ++i)
    lines += ValueLine(name, type, data);
  return lines;
}

std::vector<std::wstring> SubkeyNames(RegKey key) {
  std::vector<std::wstring> names;
  std::wstring name;
  for (std::uint32_t i = 0; Sys().regEnumKey(key, i, name) == err::kSuccess; ++i) names.push_back(name);
  return names;
}

// The value's name as the key keeps it (the user may have typed it in another case).
std::wstring StoredName(RegKey key, const std::wstring& name) {
  std::wstring stored;
  std::uint32_t type = 0;
  Bytes data;
  for (std::uint32_t i = 0; Sys().regEnumValue(key, i, stored, type, data) == err::kSuccess; ++i)
    if (text::EqualsNoCase(stored, name)) return stored;
  return name;
}

// Calls `visit` for the key and every key below it, parents first, subkeys in sorted order. A
// subkey that vanishes during the walk is left out.
template <typename Visit> void Walk(RegKey key, const std::wstring& fullName, Visit& visit) {
  visit(key, fullName);
  for (const std::wstring& child : SubkeyNames(key)) {
    RegKey sub = 0;
    if (Sys().regOpenKey(key, child, platform::kKeyRead, sub) != err::kSuccess) continue;
    Walk(sub, fullName + L"\\" + child, visit);
    (void)Sys().regCloseKey(sub); // fails only for a key that is not open
  }
}

// One key: its values, then the full names of its subkeys.
int ShowKey(RegKey key, const std::wstring& fullName) {
  std::wstring out = L"\n" + fullName + L"\n" + ValueLines(key) + L"\n";
  for (const std::wstring& child : SubkeyNames(key)) out += fullName + L"\\" + child + L"\n";
  Out(out);
  return 0;
}

// Every key below, each with its values and a blank line after it.
int ShowTree(RegKey key, const std::wstring& fullName) {
  Out(L"\n");
  auto visit = [](RegKey k, const std::wstring& name) { Out(name + L"\n" + ValueLines(k) + L"\n"); };
  Walk(key, fullName, visit);
  return 0;
}

int ShowValue(RegKey key, const std::wstring& fullName, const std::wstring& name, bool isDefault) {
  std::uint32_t type = 0;
  Bytes data;
  ErrorCode code = Sys().regQueryValue(key, name, type, data);
  if (code == err::kFileNotFound && isDefault) {
    Out(L"\n" + fullName + L"\n    (Default)    REG_SZ    (value not set)\n\n");
    return 0;
  }
  if (code != err::kSuccess) return Failure(code);
  Out(L"\n" + fullName + L"\n" + ValueLine(StoredName(key, name), type, data) + L"\n");
  return 0;
}

// /v or /ve with /s: every key below that has the value.
int SearchValue(RegKey key, const std::wstring& fullName, const std::wstring& name) {
  std::size_t matches = 0;
  auto visit = [&](RegKey k, const std::wstring& keyName) {
    std::uint32_t type = 0;
    Bytes data;
    if (Sys().regQueryValue(k, name, type, data) != err::kSuccess) return;
    Out(L"\n" + keyName + L"\n" + ValueLine(StoredName(k, name), type, data));
    ++matches;
  };
  Walk(key, fullName, visit);
  Out(L"\nEnd of search: " + std::to_wstring(matches) + L" match(es) found.\n");
  return matches > 0 ? 0 : 1;
}

} // namespace

int RunQuery(const RegArgs& args) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(args.positional[0], true, path)) return InvalidKeyName(L"QUERY");
  if (!path.root->available) return UnavailableRoot(path.root->fullName);
  RegKey key = 0;
  if (ErrorCode code = Sys().regOpenKey(path.root->key, path.subKey, platform::kKeyRead, key); code != err::kSuccess)
    return Failure(code);
  std::wstring fullName = path.FullName();
  std::wstring name = args.defaultValue ? L"" : args.valueName;
  int result = 0;
  if (args.hasValueName || args.defaultValue)
    result = args.recurse ? SearchValue(key, fullName, name) : ShowValue(key, fullName, name, name.empty());
  else
    result = args.recurse ? ShowTree(key, fullName) : ShowKey(key, fullName);
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  return result;
}

} // namespace zel::reg
