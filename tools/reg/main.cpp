// reg: query, add, delete, import and export registry keys of the machine in ZELINPLG_ROOT.
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tools/reg/RegArgs.h"
#include "tools/reg/RegCommands.h"
#include "tools/reg/RegConsole.h"

namespace zel::reg {
namespace {

constexpr const wchar_t* kUsage =
    L"REG QUERY  KEY [/v NAME | /ve] [/s]\n"
    L"REG ADD    KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    L"REG DELETE KEY [/v NAME | /ve | /va] [/f]\n"
    L"REG IMPORT FILE\n"
    L"REG EXPORT KEY FILE [/y]\n"
    L"\n"
    L"KEY   ROOT\\SubKey, ROOT one of HKLM, HKCU, HKCR, HKCC or their full names\n"
    L"TYPE  REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE\n"
    L"FILE  a host path, or a path of the machine (C:\\..., with a backslash)\n"
    L"/f    no question before overwriting or deleting; /y likewise for the export file\n"
    L"Exit code: 0 success, 1 failure.\n";

int Run(const std::vector<std::wstring>& args) {
  RegArgs parsed;
  if (!ParseRegArgs(args, parsed)) return SyntaxError(parsed.operation);
  if (parsed.help) {
    Out(kUsage);
    return 0;
  }
  if (parsed.operation == L"QUERY") return RunQuery(parsed);
  if (parsed.operation == L"ADD") return RunAdd(parsed);
  if (parsed.operation == L"DELETE") return RunDelete(parsed);
  if (parsed.operation == L"IMPORT") return RunImport(parsed);
  return RunExport(parsed);
}

} // namespace
} // namespace zel::reg

int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(zel::text::FromUtf8(argv[i]));
  return zel::reg::Run(args);
}
