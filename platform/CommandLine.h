#pragma once
// Windows command lines: splitting with the rules of CommandLineToArgvW and the inverse, quoting
// arguments so that splitting the joined line gives them back. Pure text; no host notion.
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

// CommandLineToArgvW. The first argument (the program) has rules of its own: a leading '"' takes
// everything up to the next '"' literally, otherwise it runs to the first blank. The rest follow
// the backslash-and-quote rules (2k backslashes before '"' give k and a special quote, 2k+1 give k
// and a literal '"'; a run of q special quotes emits (s+q)/3 quotes). Only space and tab separate.
// An empty command line gives one argument, `programPath` (the running program's full path).
std::vector<std::wstring> CommandLineToArgv(std::wstring_view commandLine,
                                            std::wstring_view programPath = {});

// Quotes one argument after the program so that CommandLineToArgv returns it unchanged: left as it
// is unless empty or holding a blank, tab, newline, vertical tab or '"'.
std::wstring QuoteArgument(std::wstring_view argument);
// Quotes the program name (first token): in '"' when it is empty or holds a blank or tab. A '"'
// inside a program name cannot be expressed and is dropped (Windows file names hold none).
std::wstring QuoteProgram(std::wstring_view program);
// The program and the arguments joined with single blanks, each quoted as above.
std::wstring BuildCommandLine(const std::vector<std::wstring>& argv);

} // namespace zel::platform
