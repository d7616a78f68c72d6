// regedit /S FILE...: imports registry files into the machine in ZELINPLG_ROOT, without a window.
// Lines that cannot be imported are reported on standard error and the import goes on; the exit
// code is 0 when every file was imported completely, 1 otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "regfile/FileArgument.h"
#include "regfile/RegImport.h"

namespace zel::regedit {
namespace {

constexpr const wchar_t* kUsage =
    L"usage: regedit /S FILE...\n"
    L"Imports registry files (REGEDIT4 or Windows Registry Editor Version 5.00) silently.\n"
    L"FILE is a host path, or a path of the machine (C:\\..., with a backslash).\n";

void Err(const std::wstring& text) {
  std::string bytes = text::ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

bool IsSwitch(const std::wstring& arg, wchar_t letter) {
  return arg.size() == 2 && (arg[0] == L'/' || arg[0] == L'-') && text::UpperChar(arg[1]) == letter;
}

bool ImportFile(const std::wstring& file) {
  std::vector<std::uint8_t> bytes;
  if (platform::ErrorCode code = regfile::ReadFileArgument(file, bytes); code != platform::err::kSuccess) {
    Err(L"regedit: cannot open " + file + L": " + regfile::FileErrorText(code) + L"\n");
    return false;
  }
  auto report = [&file](std::size_t line, const std::wstring& message, const std::wstring& text) {
    Err(regfile::ProblemLine(file, line, message, text) + L"\n");
  };
  switch (regfile::ImportRegFile(bytes, report)) {
  case regfile::ImportOutcome::kImported: return true;
  case regfile::ImportOutcome::kWithProblems: return false;
  case regfile::ImportOutcome::kUnsupportedVersion:
    Err(L"regedit: " + file + L": unsupported registry file version; nothing imported\n");
    return false;
  case regfile::ImportOutcome::kNotRegistryFile:
    Err(L"regedit: " + file + L": not a registry file; nothing imported\n");
    return false;
  }
  return false;
}

int Run(const std::vector<std::wstring>& args) {
  bool silent = false;
  std::vector<std::wstring> files;
  for (const std::wstring& arg : args) {
    if (IsSwitch(arg, L'S')) {
      silent = true;
    } else if (IsSwitch(arg, L'?')) {
      Err(kUsage);
      return 0;
    } else if (arg.size() == 2 && (arg[0] == L'/' || arg[0] == L'-')) {
      Err(L"regedit: unsupported switch " + arg + L"\n" + kUsage);
      return 1;
    } else {
      files.push_back(arg);
    }
  }
  if (!silent) {
    Err(L"regedit: there is no registry editor window here; import files with \"regedit /S FILE\"\n");
    return 1;
  }
  if (files.empty()) {
    Err(kUsage);
    return 1;
  }
  bool ok = true;
  for (const std::wstring& file : files) ok = ImportFile(file) && ok;
  return ok ? 0 : 1;
}

} // namespace
} // namespace zel::regedit

int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(zel::text::FromUtf8(argv[i]));
  return zel::regedit::Run(args);
}
