/*
 * Reads, writes and checks for files named by a command argument, sending each one either to the
 * platform's file layer or to the host file system. An argument with a drive letter or a backslash
 * goes through platform::Sys(). Any other argument becomes a UTF-8 host path handled with
 * std::filesystem and fstreams. Host failures are mapped to the same Windows-style error codes, so
 * callers see one code set from both routes.
 */
#include "regfile/FileArgument.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::regfile {
namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
namespace err = platform::err;

// The wide argument is converted through UTF-8 before it becomes a host path.
fs::path HostPath(const std::wstring& argument) { return fs::path(text::ToUtf8(argument)); }

// The Windows code for a host file that could not be opened.
[[nodiscard]] ErrorCode HostOpenError(const fs::path& path) {
  std::error_code ec;
  // An existing directory or file that still failed to open is reported as access denied.
  if (fs::is_directory(path, ec)) return err::kAccessDenied;
  if (fs::exists(path, ec)) return err::kAccessDenied;
  // A bare name such as "a.reg" has no parent, so its folder is checked as ".".
  fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return fs::is_directory(parent, ec) ? err::kFileNotFound : err::kPathNotFound;
}

} // namespace

bool IsMachinePath(const std::wstring& argument) {
  // "c:" or "Z:x" counts as a drive, while "1:" does not.
  bool drive = argument.size() >= 2 && argument[1] == L':' &&
               ((argument[0] >= L'A' && argument[0] <= L'Z') || (argument[0] >= L'a' && argument[0] <= L'z'));
  return drive || argument.find(L'\\') != std::wstring::npos;
}

ErrorCode ReadFileArgument(const std::wstring& argument, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (IsMachinePath(argument)) {
    std::unique_ptr<platform::OpenFile> file;
    ErrorCode code = platform::Sys().openFile(argument, platform::FileMode::kRead, file);
    return code != err::kSuccess ? code : file->ReadToEnd(bytes);
  }
  fs::path path = HostPath(argument);
  std::error_code ec;
  // A directory is rejected before the stream opens it.
  if (fs::is_directory(path, ec)) return err::kAccessDenied;
  std::ifstream in(path, std::ios::binary);
  if (!in) return HostOpenError(path);
  // An empty file yields an empty vector and success.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.bad() ? err::kReadFault : err::kSuccess;
}

ErrorCode WriteFileArgument(const std::wstring& argument, const std::vector<std::uint8_t>& bytes) {
  if (IsMachinePath(argument)) {
    std::unique_ptr<platform::OpenFile> file;
    ErrorCode code = platform::Sys().openFile(argument, platform::FileMode::kCreate, file);
    return code != err::kSuccess ? code : file->Write(bytes.data(), bytes.size());
  }
  fs::path path = HostPath(argument);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return err::kAccessDenied;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // When the parent exists, a failed create is reported as access denied, not file not found.
  if (!out) return HostOpenError(path) == err::kPathNotFound ? err::kPathNotFound : err::kAccessDenied;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing makes buffered write errors show in the stream state before it is checked.
  out.flush();
  return out ? err::kSuccess : err::kWriteFault;
}

bool FileArgumentExists(const std::wstring& argument) {
  if (IsMachinePath(argument)) {
    std::uint32_t attributes = 0;
    return platform::Sys().getFileAttributes(argument, attributes) == err::kSuccess;
  }
  std::error_code ec;
  // Errors while checking, such as a denied lookup, count as not existing.
  return fs::exists(HostPath(argument), ec);
}

std::wstring FileErrorText(ErrorCode code) { return platform::ErrorBrief(code); }

} // namespace zel::regfile
