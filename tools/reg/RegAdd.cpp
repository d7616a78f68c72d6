// reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//
// A failed add leaves the registry as it found it: when the value cannot be set, the keys the
// command created on the way are removed again (the platform has no call that creates a key and
// sets a value in one write).
#include <vector>

#include "platform/Platform.h"
#include "tools/reg/RegCommands.h"
#include "tools/reg/RegConsole.h"
#include "tools/reg/RegText.h"
#include "regfile/RegRoots.h"

namespace zel::reg {
namespace {

using platform::ErrorCode;
using platform::RegKey;
using platform::Sys;
namespace err = platform::err;

// "A\B\C" -> "A", "A\B", "A\B\C".
std::vector<std::wstring> Prefixes(const std::wstring& subKey) {
  std::vector<std::wstring> prefixes;
  for (std::size_t pos = 0; pos < subKey.size();) {
    std::size_t end = subKey.find(L'\\', pos);
    if (end == std::wstring::npos) end = subKey.size();
    prefixes.push_back(subKey.substr(0, end));
    pos = end + 1;
  }
  return prefixes;
}

// How many of `prefixes` exist already, counted from the root.
std::size_t ExistingDepth(RegKey root, const std::vector<std::wstring>& prefixes) {
  std::size_t depth = 0;
  for (; depth < prefixes.size(); ++depth) {
    RegKey key = 0;
    if (Sys().regOpenKey(root, prefixes[depth], platform::kKeyRead, key) != err::kSuccess) break;
    (void)Sys().regCloseKey(key); // fails only for a key that is not open
  }
  return depth;
}

bool HasNoValues(RegKey root, const std::wstring& subKey) {
  RegKey key = 0;
  if (Sys().regOpenKey(root, subKey, platform::kKeyRead, key) != err::kSuccess) return false;
  std::wstring name;
  std::uint32_t type = 0;
  regfile::Bytes data;
  const bool empty = Sys().regEnumValue(key, 0, name, type, data) == err::kNoMoreItems;
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  return empty;
}

// Removes the keys below `existing` that this command created, deepest first. A key that gained
// a value or a subkey from someone else meanwhile stays, and so do its parents.
void UndoCreate(const regfile::KeyPath& path, const std::vector<std::wstring>& prefixes,
                std::size_t existing) {
  for (std::size_t depth = prefixes.size(); depth > existing; --depth) {
    const std::wstring& subKey = prefixes[depth - 1];
    if (!HasNoValues(path.root->key, subKey) || Sys().regDeleteKey(path.root->key, subKey) != err::kSuccess) {
      Err(L"The key " + std::wstring(path.root->fullName) + L"\\" + subKey +
          L" was created but could not be removed again.\n");
      return;
    }
  }
}

} // namespace

int RunAdd(const RegArgs& args) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(args.positional[0], true, path)) return InvalidKeyName(L"ADD");
  if (!path.root->available) return UnavailableRoot(path.root->fullName);
  // /t or /d without a name is about the default value.
  bool setValue = args.hasValueName || args.defaultValue || args.hasType || args.hasData;
  std::wstring name = args.hasValueName ? args.valueName : L"";
  std::uint32_t type = platform::kRegSz;
  if (args.hasType && !ParseType(args.type, type))
    return Message(L"Invalid value type \"" + args.type + L"\".");
  regfile::Bytes data;
  std::wstring error;
  if (setValue && !ParseData(type, args.data, args.separator, data, error)) return Message(error);

  const std::vector<std::wstring> prefixes = Prefixes(path.subKey);
  const std::size_t existing = setValue ? ExistingDepth(path.root->key, prefixes) : prefixes.size();
  RegKey key = 0;
  bool created = false;
  ErrorCode code = Sys().regCreateKey(path.root->key, path.subKey, platform::kKeyAllAccess, key, &created);
  if (code != err::kSuccess) return Failure(code);
  int result = 0;
  if (setValue) {
    std::uint32_t oldType = 0;
    regfile::Bytes oldData;
    bool exists = Sys().regQueryValue(key, name, oldType, oldData) == err::kSuccess;
    if (exists && !args.force && !Confirm(L"Value " + ShownName(name) + L" exists, overwrite(Yes/No)?")) {
      result = Cancelled();
    } else {
      code = Sys().regSetValue(key, name, type, data);
      result = code == err::kSuccess ? Success() : Failure(code);
    }
  } else {
    result = Success();
  }
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  if (code != err::kSuccess && created) UndoCreate(path, prefixes, existing);
  return result;
}

} // namespace zel::reg
