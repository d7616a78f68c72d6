// reg import FILE, reg export KEY FILE [/y]
#include "platform/Platform.h"
#include "tools/reg/RegCommands.h"
#include "tools/reg/RegConsole.h"
#include "regfile/FileArgument.h"
#include "regfile/RegExport.h"
#include "regfile/RegImport.h"
#include "regfile/RegRoots.h"

namespace zel::reg {
namespace {

using platform::ErrorCode;
namespace err = platform::err;

int FileError(const std::wstring& file, ErrorCode code) {
  Err(file + L": " + regfile::FileErrorText(code) + L"\n");
  return Message(L"Error opening the file. There may be a disk or file system error.");
}

} // namespace

int RunImport(const RegArgs& args) {
  const std::wstring& file = args.positional[0];
  std::vector<std::uint8_t> bytes;
  if (ErrorCode code = regfile::ReadFileArgument(file, bytes); code != err::kSuccess)
    return FileError(file, code);
  auto report = [&file](std::size_t line, const std::wstring& message, const std::wstring& text) {
    Err(regfile::ProblemLine(file, line, message, text) + L"\n");
  };
  switch (regfile::ImportRegFile(bytes, report)) {
  case regfile::ImportOutcome::kImported: return Success();
  case regfile::ImportOutcome::kWithProblems:
    return Message(L"Not every line of the file could be imported; see the lines above.");
  case regfile::ImportOutcome::kUnsupportedVersion:
    return Message(L"The registry file version is not supported; nothing was imported.");
  case regfile::ImportOutcome::kNotRegistryFile:
    return Message(L"The specified file is not a registry file. You can import only registry files.");
  }
  return 1;
}

int RunExport(const RegArgs& args) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(args.positional[0], true, path)) return InvalidKeyName(L"EXPORT");
  if (!path.root->available) return UnavailableRoot(path.root->fullName);
  const std::wstring& file = args.positional[1];
  std::vector<std::uint8_t> bytes;
  if (ErrorCode code = regfile::ExportRegFile(path, bytes); code != err::kSuccess) return Failure(code);
  if (!args.overwriteFile && regfile::FileArgumentExists(file) &&
      !Confirm(L"File " + file + L" already exists. Overwrite(Yes/No)?"))
    return Cancelled();
  if (ErrorCode code = regfile::WriteFileArgument(file, bytes); code != err::kSuccess)
    return FileError(file, code);
  return Success();
}

} // namespace zel::reg
