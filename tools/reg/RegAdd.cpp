// reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
#include "platform/Platform.h"
#include "tools/reg/RegCommands.h"
#include "tools/reg/RegConsole.h"
#include "tools/reg/RegText.h"
#include "tools/regfile/RegRoots.h"

namespace zel::reg {

using platform::ErrorCode;
using platform::RegKey;
using platform::Sys;
namespace err = platform::err;

int RunAdd(const RegArgs& args) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(args.positional[0], true, path)) return InvalidKeyName(L"ADD");
  if (!path.root->available) return UnavailableRoot(path.root->fullName);
  // /t or /d without a name is about the default value.
  bool setValue = args.hasValueName || args.defaultValue || args.hasType || args.hasData;
  std::wstring name = args.hasValueName ? args.valueName : L"";
  std::uint32_t type = platform::kRegSz;
  if (args.hasType && !ParseType(args.type, type)) return Message(L"Invalid value type \"" + args.type + L"\".");
  regfile::Bytes data;
  std::wstring error;
  if (setValue && !ParseData(type, args.data, args.separator, data, error)) return Message(error);

  RegKey key = 0;
  ErrorCode code = Sys().regCreateKey(path.root->key, path.subKey, platform::kKeyAllAccess, key);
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
  return result;
}

} // namespace zel::reg
