#include "platform/CommandLine.h"

namespace zel::platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program name: quoted up to the next '"' without any escapes, or up to the first blank.
// Returns the index where the arguments start.
std::size_t SplitProgram(std::wstring_view line, std::wstring& program) {
  if (line[0] == L'"') {
    std::size_t close = line.find(L'"', 1);
    if (close == std::wstring_view::npos) {
      program.assign(line.substr(1));
      return line.size();
    }
    program.assign(line.substr(1, close - 1));
    return close + 1; // the next argument may start right after the quote
  }
  std::size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  program.assign(line.substr(0, end));
  return end;
}

// One argument from `i` on; returns the index after it.
std::size_t SplitArgument(std::wstring_view line, std::size_t i, std::wstring& arg) {
  bool inQuotes = false;
  while (i < line.size()) {
    wchar_t c = line[i];
    if (!inQuotes && IsBlank(c)) break;
    if (c == L'\\') {
      std::size_t n = 0;
      while (i < line.size() && line[i] == L'\\') ++n, ++i;
      if (i < line.size() && line[i] == L'"') {
        arg.append(n / 2, L'\\');
        if (n % 2 == 1) { // an escaped, literal quote; the state stays as it is
          arg += L'"';
          ++i;
        }
      } else {
        arg.append(n, L'\\');
      }
    } else if (c == L'"') {
      std::size_t q = 0;
      while (i < line.size() && line[i] == L'"') ++q, ++i;
      std::size_t total = (inQuotes ? 1 : 0) + q;
      arg.append(total / 3, L'"');
      inQuotes = total % 3 == 1;
    } else {
      arg += c;
      ++i;
    }
  }
  return i;
}

bool NeedsQuotes(std::wstring_view argument) {
  if (argument.empty()) return true;
  return argument.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
}

} // namespace

std::vector<std::wstring> CommandLineToArgv(std::wstring_view commandLine, std::wstring_view programPath) {
  std::vector<std::wstring> argv;
  if (commandLine.empty()) {
    argv.emplace_back(programPath);
    return argv;
  }
  std::wstring program;
  std::size_t i = SplitProgram(commandLine, program);
  argv.push_back(std::move(program));
  for (;;) {
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    if (i >= commandLine.size()) break;
    std::wstring arg;
    i = SplitArgument(commandLine, i, arg);
    argv.push_back(std::move(arg));
  }
  return argv;
}

std::wstring QuoteArgument(std::wstring_view argument) {
  if (!NeedsQuotes(argument)) return std::wstring(argument);
  std::wstring out = L"\"";
  for (std::size_t i = 0; i < argument.size(); ++i) {
    std::size_t n = 0;
    while (i < argument.size() && argument[i] == L'\\') ++n, ++i;
    if (i == argument.size()) {
      out.append(2 * n, L'\\'); // doubled so that the closing quote stays special
      break;
    }
    if (argument[i] == L'"') {
      out.append(2 * n + 1, L'\\');
    } else {
      out.append(n, L'\\');
    }
    out += argument[i];
  }
  out += L'"';
  return out;
}

std::wstring QuoteProgram(std::wstring_view program) {
  std::wstring name;
  for (wchar_t c : program)
    if (c != L'"') name += c;
  if (name.empty() || name.find_first_of(L" \t") != std::wstring::npos) return L"\"" + name + L"\"";
  return name;
}

std::wstring BuildCommandLine(const std::vector<std::wstring>& argv) {
  if (argv.empty()) return {};
  std::wstring line = QuoteProgram(argv[0]);
  for (std::size_t i = 1; i < argv.size(); ++i) {
    line += L' ';
    line += QuoteArgument(argv[i]);
  }
  return line;
}

} // namespace zel::platform
