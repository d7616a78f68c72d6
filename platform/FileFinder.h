#pragma once
// The existence and size probe of the tool: a FindFirstFileW search with its find data.
//
//   FileFinder f;
//   if (f.Probe(L"C:\\dir\\SETUP.INI")) size = f.FileSize();
//   else if (f.LastError() == 3) ...   // what GetLastError says after the failed search
//
// A new probe closes the earlier search; the destructor closes the last one.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zel::platform {

class FileFinder {
public:
  FileFinder() = default;
  ~FileFinder() = default;
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;
  FileFinder(FileFinder&&) noexcept = default;
  FileFinder& operator=(FileFinder&&) noexcept = default;

  // Closes an earlier search and searches `path` (a name or a mask) through Sys().findFirst.
  // True when something matched; the find data then holds the first entry.
  bool Probe(const std::wstring& path);
  // FindNextFileW: true and the next entry, false at the end (LastError 18) or without a search
  // (LastError 6).
  bool Next();
  // FindClose; the find data stays as it was.
  void Close() { search_.reset(); }

  // Whether a search is open (its handle is not INVALID_HANDLE_VALUE).
  bool IsOpen() const { return search_ != nullptr; }
  // 0 after a successful probe or step, else the Windows code of the last failure.
  [[nodiscard]] ErrorCode LastError() const { return lastError_; }

  const FindData& Data() const { return data_; }
  const std::wstring& FileName() const { return data_.fileName; }
  std::uint64_t FileSize() const { return data_.fileSize; }
  std::uint32_t Attributes() const { return data_.attributes; }
  bool IsDirectory() const { return data_.IsDirectory(); }

private:
  std::unique_ptr<FileSearch> search_;
  FindData data_;
  ErrorCode lastError_ = 0;
};

} // namespace zel::platform
