// reg query KEY [/v NAME | /ve] [/s]
//
// Every enumeration that fails for any reason but its end (259) fails the query: a listing cut
// short by a damaged registry.db must never pass for the whole key.
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tools/reg/RegCommands.h"
#include "tools/reg/RegConsole.h"
#include "tools/reg/RegText.h"
#include "regfile/RegRoots.h"

namespace zel::reg {
namespace {

using platform::ErrorCode;
using platform::RegKey;
using platform::Sys;
using regfile::Bytes;
namespace err = platform::err;

ErrorCode EndOfList(ErrorCode code) { return code == err::kNoMoreItems ? err::kSuccess : code; }

ErrorCode ValueLines(RegKey key, std::wstring& lines) {
  std::wstring name;
  std::uint32_t type = 0;
  Bytes data;
  ErrorCode code = err::kSuccess;
  for (std::uint32_t i = 0; (code = Sys().regEnumValue(key, i, name, type, data)) == err::kSuccess; ++i)
    lines += ValueLine(name, type, data);
  return EndOfList(code);
}

ErrorCode SubkeyNames(RegKey key, std::vector<std::wstring>& names) {
  std::wstring name;
  ErrorCode code = err::kSuccess;
  for (std::uint32_t i = 0; (code = Sys().regEnumKey(key, i, name)) == err::kSuccess; ++i)
    names.push_back(name);
  return EndOfList(code);
}

// The value's name as the key keeps it (the user may have typed it in another case).
ErrorCode StoredName(RegKey key, const std::wstring& name, std::wstring& stored) {
  std::wstring candidate;
  std::uint32_t type = 0;
  Bytes data;
  ErrorCode code = err::kSuccess;
  for (std::uint32_t i = 0; (code = Sys().regEnumValue(key, i, candidate, type, data)) == err::kSuccess;
       ++i) {
    if (text::EqualsNoCase(candidate, name)) {
      stored = candidate;
      return err::kSuccess;
    }
  }
  stored = name;
  return EndOfList(code);
}

// Calls `visit` for the key and every key below it, parents first, subkeys in sorted order, and
// stops at the first failure. A subkey that vanishes during the walk is left out.
template <typename Visit>
ErrorCode Walk(RegKey key, const std::wstring& fullName, Visit& visit) {
  if (ErrorCode code = visit(key, fullName); code != err::kSuccess) return code;
  std::vector<std::wstring> children;
  if (ErrorCode code = SubkeyNames(key, children); code != err::kSuccess) return code;
  for (const std::wstring& child : children) {
    RegKey sub = 0;
    ErrorCode code = Sys().regOpenKey(key, child, platform::kKeyRead, sub);
    if (code == err::kFileNotFound) continue;
    if (code != err::kSuccess) return code;
    code = Walk(sub, fullName + L"\\" + child, visit);
    (void)Sys().regCloseKey(sub); // fails only for a key that is not open
    if (code != err::kSuccess) return code;
  }
  return err::kSuccess;
}

// One key: its values, then the full names of its subkeys.
int ShowKey(RegKey key, const std::wstring& fullName) {
  std::wstring values;
  std::vector<std::wstring> children;
  if (ErrorCode code = ValueLines(key, values); code != err::kSuccess) return Failure(code);
  if (ErrorCode code = SubkeyNames(key, children); code != err::kSuccess) return Failure(code);
  std::wstring out = L"\n" + fullName + L"\n" + values + L"\n";
  for (const std::wstring& child : children) out += fullName + L"\\" + child + L"\n";
  Out(out);
  return 0;
}

// Every key below, each with its values and a blank line after it.
int ShowTree(RegKey key, const std::wstring& fullName) {
  Out(L"\n");
  auto visit = [](RegKey k, const std::wstring& name) {
    std::wstring values;
    ErrorCode code = ValueLines(k, values);
    if (code == err::kSuccess) Out(name + L"\n" + values + L"\n");
    return code;
  };
  ErrorCode code = Walk(key, fullName, visit);
  return code == err::kSuccess ? 0 : Failure(code);
}

int ShowValue(RegKey key, const std::wstring& fullName, const std::wstring& name, bool isDefault) {
  std::uint32_t type = 0;
  Bytes data;
  ErrorCode code = Sys().regQueryValue(key, name, type, data);
  if (code == err::kFileNotFound && isDefault) {
    Out(L"\n" + fullName + L"\n    (Default)    REG_SZ    (value not set)\n\n");
    return 0;
  }
  std::wstring stored;
  if (code == err::kSuccess) code = StoredName(key, name, stored);
  if (code != err::kSuccess) return Failure(code);
  Out(L"\n" + fullName + L"\n" + ValueLine(stored, type, data) + L"\n");
  return 0;
}

// /v or /ve with /s: every key below that has the value.
int SearchValue(RegKey key, const std::wstring& fullName, const std::wstring& name) {
  std::size_t matches = 0;
  auto visit = [&](RegKey k, const std::wstring& keyName) {
    std::uint32_t type = 0;
    Bytes data;
    ErrorCode code = Sys().regQueryValue(k, name, type, data);
    if (code == err::kFileNotFound) return err::kSuccess;
    std::wstring stored;
    if (code == err::kSuccess) code = StoredName(k, name, stored);
    if (code != err::kSuccess) return code;
    Out(L"\n" + keyName + L"\n" + ValueLine(stored, type, data));
    ++matches;
    return err::kSuccess;
  };
  if (ErrorCode code = Walk(key, fullName, visit); code != err::kSuccess) return Failure(code);
  Out(L"\nEnd of search: " + std::to_wstring(matches) + L" match(es) found.\n");
  return matches > 0 ? 0 : 1;
}

} // namespace

int RunQuery(const RegArgs& args) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(args.positional[0], true, path)) return InvalidKeyName(L"QUERY");
  if (!path.root->available) return UnavailableRoot(path.root->fullName);
  RegKey key = 0;
  if (ErrorCode code = Sys().regOpenKey(path.root->key, path.subKey, platform::kKeyRead, key);
      code != err::kSuccess)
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
