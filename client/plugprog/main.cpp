// plugprog.exe, the stand-in for a program that a plug-in's vendor ships to be run before or after
// an install or upgrade, or at uninstall. It records how it was started in C:\plugprog.log, one
// line when it starts and one when it ends (CRLF line ends):
//
//   start dir=<current directory> cmd=<command line>
//   end exit=<exit code> cmd=<command line>
//
// Its arguments (case ignored, others are only recorded):
//   /sleep=MS   waits MS milliseconds between the two lines
//   /exit=N     ends with exit code N (0 without it)
//   /crash      ends abnormally after the first line, without the second
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/CommandLine.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace {

using namespace zel::platform;

constexpr const wchar_t* kLogPath = L"C:\\plugprog.log";

struct Options {
  unsigned long sleepMs = 0;
  int exitCode = 0;
  bool crash = false;
};

// The number after `prefix` when `argument` starts with it (case ignored).
bool NumberAfter(const std::wstring& argument, const std::wstring& prefix, unsigned long& value) {
  if (argument.size() <= prefix.size() ||
      !zel::text::EqualsNoCase(argument.substr(0, prefix.size()), prefix)) {
    return false;
  }
  value = std::wcstoul(argument.c_str() + prefix.size(), nullptr, 10);
  return true;
}

Options Parse(const std::wstring& commandLine) {
  Options options;
  const std::vector<std::wstring> args = CommandLineToArgv(commandLine);
  for (std::size_t i = 1; i < args.size(); ++i) {
    unsigned long value = 0;
    if (NumberAfter(args[i], L"/sleep=", value))
      options.sleepMs = value;
    else if (NumberAfter(args[i], L"/exit=", value))
      options.exitCode = static_cast<int>(value);
    else if (zel::text::EqualsNoCase(args[i], L"/crash"))
      options.crash = true;
  }
  return options;
}

void Append(const std::wstring& line) {
  const std::string bytes = zel::text::ToUtf8(line) + "\r\n";
  std::unique_ptr<OpenFile> file;
  ErrorCode rc = Sys().openFile(kLogPath, FileMode::kUpdate, file);
  if (rc == err::kFileNotFound) rc = Sys().openFile(kLogPath, FileMode::kCreate, file);
  if (rc == err::kSuccess) rc = file->SeekToEnd();
  if (rc == err::kSuccess) rc = file->Write(bytes.data(), bytes.size());
  if (rc != err::kSuccess)
    std::fprintf(stderr, "plugprog: cannot write C:\\plugprog.log (error %u)\n", static_cast<unsigned>(rc));
}

} // namespace

int main(int argc, char** argv) {
  SetProcessArguments(argc, argv);
  const std::wstring commandLine = Sys().commandLine();
  const Options options = Parse(commandLine);
  Append(L"start dir=" + Sys().currentDirectory() + L" cmd=" + commandLine);
  if (options.crash) std::abort();
  std::this_thread::sleep_for(std::chrono::milliseconds(options.sleepMs));
  Append(L"end exit=" + std::to_wstring(options.exitCode) + L" cmd=" + commandLine);
  return options.exitCode;
}
