// reg delete KEY [/v NAME | /ve | /va] [/f]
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

int DeleteKey(const regfile::KeyPath& path, bool force) {
  if (path.subKey.empty()) return Failure(err::kAccessDenied);
  RegKey key = 0;
  ErrorCode code = Sys().regOpenKey(path.root->key, path.subKey, platform::kKeyRead, key);
  if (code != err::kSuccess) return Failure(code);
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  if (!force && !Confirm(L"Delete the registry key " + path.FullName() + L" (Yes/No)?")) return Cancelled();
  code = Sys().regDeleteTree(path.root->key, path.subKey);
  return code == err::kSuccess ? Success() : Failure(code);
}

[[nodiscard]] ErrorCode DeleteAllValues(RegKey key) {
  std::vector<std::wstring> names;
  std::wstring name;
  std::uint32_t type = 0;
  regfile::Bytes data;
  ErrorCode code = err::kSuccess;
  for (std::uint32_t i = 0; (code = Sys().regEnumValue(key, i, name, type, data)) == err::kSuccess; ++i)
    names.push_back(name);
  if (code != err::kNoMoreItems) return code;
  for (const std::wstring& n : names)
    if ((code = Sys().regDeleteValue(key, n)) != err::kSuccess && code != err::kFileNotFound) return code;
  return err::kSuccess;
}

int DeleteValues(RegKey key, const RegArgs& args, const std::wstring& fullName) {
  if (args.allValues) {
    if (!args.force && !Confirm(L"Delete all values under the registry key " + fullName + L" (Yes/No)?"))
      return Cancelled();
    ErrorCode code = DeleteAllValues(key);
    return code == err::kSuccess ? Success() : Failure(code);
  }
  std::wstring name = args.defaultValue ? L"" : args.valueName;
  std::uint32_t type = 0;
  regfile::Bytes data;
  ErrorCode code = Sys().regQueryValue(key, name, type, data);
  if (code != err::kSuccess) return Failure(code);
  if (!args.force && !Confirm(L"Delete the registry value " + ShownName(name) + L" (Yes/No)?"))
    return Cancelled();
  code = Sys().regDeleteValue(key, name);
  return code == err::kSuccess ? Success() : Failure(code);
}

} // namespace

int RunDelete(const RegArgs& args) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(args.positional[0], true, path)) return InvalidKeyName(L"DELETE");
  if (!path.root->available) return UnavailableRoot(path.root->fullName);
  if (!args.hasValueName && !args.defaultValue && !args.allValues) return DeleteKey(path, args.force);
  RegKey key = 0;
  ErrorCode code = Sys().regOpenKey(path.root->key, path.subKey, platform::kKeyAllAccess, key);
  if (code != err::kSuccess) return Failure(code);
  int result = DeleteValues(key, args, path.FullName());
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  return result;
}

} // namespace zel::reg
