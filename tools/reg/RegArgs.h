#pragma once
// The command line of reg: an operation, its positional arguments and its switches.
#include <string>
#include <vector>

namespace zel::reg {

struct RegArgs {
  std::wstring operation;               // upper-cased: QUERY, ADD, DELETE, IMPORT, EXPORT
  std::vector<std::wstring> positional; // key and/or file
  bool help = false;                    // /?
  bool hasValueName = false;            // /v NAME
  std::wstring valueName;
  bool defaultValue = false;  // /ve
  bool allValues = false;     // /va
  bool recurse = false;       // /s (query)
  bool force = false;         // /f
  bool overwriteFile = false; // /y
  bool hasType = false;       // /t TYPE
  std::wstring type;
  bool hasData = false; // /d DATA
  std::wstring data;
  bool hasSeparator = false; // /s SEPARATOR (add)
  std::wstring separator;
};

// False for an unknown operation, a switch the operation does not take or repeats, a switch
// without its argument, /v with /ve or /va, or the wrong number of positional arguments.
// A token that starts with '/' or '-' but names no switch is positional (a host path such as
// /tmp/x.reg).
bool ParseRegArgs(const std::vector<std::wstring>& args, RegArgs& out);

} // namespace zel::reg
