/*
 * Parses a reg command line into RegArgs. The first token names the operation, or is /? for help.
 * Each later token is either a positional argument or a switch. A token counts as a switch only
 * when it starts with / or - and its name is in kKnownSwitches. The operation must also accept
 * that switch, or the whole line fails. Each switch may appear only once, and the final checks cap
 * the value selectors at one and require an exact positional count.
 */
#include "tools/reg/RegArgs.h"

#include "platform/Text.h"

namespace zel::reg {
namespace {

struct Operation {
  const wchar_t* name;
  // The blanks around each name make find(" " + name + " ") match whole names only, so a search
  // for "V" does not match inside "VE".
  const wchar_t* switches; // the switches it takes, each between blanks
  // The exact number of non-switch arguments that ParseRegArgs requires; EXPORT needs two.
  std::size_t positional;
};

constexpr Operation kOperations[] = {
    {L"QUERY", L" V VE S ", 1}, {L"ADD", L" V VE T D S F ", 1}, {L"DELETE", L" V VE VA F ", 1},
    {L"IMPORT", L" ", 1},       {L"EXPORT", L" Y ", 2},
};

constexpr const wchar_t* kKnownSwitches = L" V VE VA S F Y T D ? ";

// "V" for "/v" or "-V"; "" when the token is not a known switch.
std::wstring SwitchName(const std::wstring& token) {
  // A lone "/" or "-" falls through as a positional argument, because the name must have at least
  // one character.
  if (token.size() < 2 || (token[0] != L'/' && token[0] != L'-')) return L"";
  std::wstring name = text::ToUpper(token.substr(1));
  return std::wstring(kKnownSwitches).find(L" " + name + L" ") != std::wstring::npos ? name : L"";
}

// Takes the argument of a switch; false when it is missing or the switch was given before.
bool TakeArgument(const std::vector<std::wstring>& args, std::size_t& i, bool& seen, std::wstring& value) {
  if (seen || i + 1 >= args.size()) return false;
  seen = true;
  // The ++i consumes the next token even when it looks like a switch, so "/d /f" stores "/f" as
  // the data and leaves force unset.
  value = args[++i];
  return true;
}

bool SetFlag(bool& flag) {
  if (flag) return false;
  flag = true;
  return true;
}

} // namespace

bool ParseRegArgs(const std::vector<std::wstring>& args, RegArgs& out) {
  out = RegArgs{};
  if (args.empty()) return false;
  // A leading /? succeeds only when it is the sole argument; "/? QUERY" sets help but returns
  // false.
  if (SwitchName(args[0]) == L"?") {
    out.help = true;
    return args.size() == 1;
  }
  out.operation = text::ToUpper(args[0]);
  const Operation* op = nullptr;
  for (const Operation& candidate : kOperations)
    if (out.operation == candidate.name) op = &candidate;
  if (!op) {
    out.operation.clear();
    return false;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::wstring name = SwitchName(args[i]);
    if (name.empty()) {
      out.positional.push_back(args[i]);
      continue;
    }
    // A trailing /? is allowed with any operation, and later makes the parse succeed without the
    // positional and exclusivity checks.
    if (name == L"?") {
      out.help = true;
      continue;
    }
    if (std::wstring(op->switches).find(L" " + name + L" ") == std::wstring::npos) return false;
    bool ok = true;
    // /s is overloaded: for ADD it takes a separator argument, and for the other operations it
    // sets the recurse flag.
    if (name == L"V")
      ok = TakeArgument(args, i, out.hasValueName, out.valueName);
    else if (name == L"VE")
      ok = SetFlag(out.defaultValue);
    else if (name == L"VA")
      ok = SetFlag(out.allValues);
    else if (name == L"F")
      ok = SetFlag(out.force);
    else if (name == L"Y")
      ok = SetFlag(out.overwriteFile);
    else if (name == L"T")
      ok = TakeArgument(args, i, out.hasType, out.type);
    else if (name == L"D")
      ok = TakeArgument(args, i, out.hasData, out.data);
    else if (name == L"S" && out.operation == L"ADD")
      ok = TakeArgument(args, i, out.hasSeparator, out.separator);
    else if (name == L"S")
      ok = SetFlag(out.recurse);
    if (!ok) return false;
  }
  if (out.help) return true;
  // /v, /ve and /va are mutually exclusive; for example, "/v x /ve" counts as 2 and fails.
  if (int(out.hasValueName) + int(out.defaultValue) + int(out.allValues) > 1) return false;
  return out.positional.size() == op->positional;
}

} // namespace zel::reg
