// The file services of the Windows back end: FindFirstFileW and its companions, CopyFileW,
// DeleteFileW, CreateDirectoryW, RemoveDirectoryW, GetFileAttributesW, GetDiskFreeSpaceExW, the
// system, Windows, temporary and current directories, and files opened with CreateFileW.
#include <string>

#include "platform/win32/Win32Calls.h"
#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

// Directories keep the default fileSize; for a file the two 32-bit halves are joined, so high 1
// and low 5 give 4294967301.
FindData FromFindData(const WIN32_FIND_DATAW& found) {
  FindData data;
  data.fileName = found.cFileName;
  data.attributes = found.dwFileAttributes;
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    data.fileSize = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  return data;
}

// Owns the handle of one FindFirstFileW search and closes it with FindClose when destroyed;
// copying is deleted so that the handle is closed only once.
class Win32Search : public FileSearch {
public:
  explicit Win32Search(HANDLE handle) : handle_(handle) {}
  ~Win32Search() override { ::FindClose(handle_); }
  Win32Search(const Win32Search&) = delete;
  Win32Search& operator=(const Win32Search&) = delete;

  // When no match is left, FindNextFileW fails and the code of that failure (ERROR_NO_MORE_FILES)
  // is returned; `data` is left as it was.
  ErrorCode Next(FindData& data) override {
    WIN32_FIND_DATAW found{};
    if (!::FindNextFileW(handle_, &found)) return LastError();
    data = FromFindData(found);
    return err::kSuccess;
  }

private:
  HANDLE handle_;
};

// Owns one handle from CreateFileW and closes it when destroyed; copying is deleted so that the
// handle is closed only once.
class Win32File : public OpenFile {
public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { ::CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  ErrorCode Write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      // Each WriteFile call takes at most 1 GiB so that the count fits a DWORD; the loop goes on
      // as long as the call writes only part of the chunk.
      const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes, chunk, &written, nullptr)) return LastError();
      // A successful call that wrote nothing would make the loop spin forever, so it ends as a
      // write fault.
      if (written == 0) return err::kWriteFault;
      bytes += written;
      size -= written;
    }
    return err::kSuccess;
  }

  // Reads in 64 KiB pieces from the current position until ReadFile reports zero bytes, which is
  // the end of the file; on a failure `out` keeps what was read before it.
  ErrorCode ReadToEnd(std::vector<std::uint8_t>& out) override {
    out.clear();
    std::uint8_t buffer[65536];
    for (;;) {
      DWORD read = 0;
      if (!::ReadFile(handle_, buffer, sizeof buffer, &read, nullptr)) return LastError();
      if (read == 0) return err::kSuccess;
      out.insert(out.end(), buffer, buffer + read);
    }
  }

  ErrorCode SeekToEnd() override {
    LARGE_INTEGER zero{};
    // A distance of zero from FILE_END puts the pointer at the current end of the file.
    return Checked(::SetFilePointerEx(handle_, zero, nullptr, FILE_END));
  }

  // Gives at most the last `count` bytes: for a 100-byte file and count 30 reading starts at 70
  // and returns 30 bytes, while count 500 reads all 100 bytes from the start.
  ErrorCode ReadLast(std::size_t count, std::vector<std::uint8_t>& out) override {
    out.clear();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) return LastError();
    const auto total = static_cast<std::uint64_t>(size.QuadPart);
    const std::uint64_t want = total < count ? total : count;
    LARGE_INTEGER start{};
    start.QuadPart = static_cast<LONGLONG>(total - want);
    if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN)) return LastError();
    out.resize(static_cast<std::size_t>(want));
    std::size_t done = 0;
    while (done < out.size()) {
      const std::size_t left = out.size() - done;
      const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      DWORD read = 0;
      if (!::ReadFile(handle_, out.data() + done, chunk, &read, nullptr)) {
        out.clear();
        return LastError();
      }
      if (read == 0) break; // cut short since the size was taken
      done += read;
    }
    out.resize(done);
    return err::kSuccess;
  }

private:
  HANDLE handle_;
};

// A directory the Windows API reports: the buffer grows until the answer fits.
template <typename Call>
std::wstring DirectoryFrom(Call call) {
  // These calls return the length without the terminator when the path fits, and otherwise the
  // size they need, terminator included. With 260 characters and a 300-character path the first
  // call returns 301 and the buffer grows; the second call returns 300, which is below 301, so the
  // path is cut to 300. Zero is a failure and gives an empty string.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = call(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

} // namespace

// `search` is reset first, so a failure leaves no search behind. The first match comes back
// through `first`, and the handle passes to a Win32Search that closes it.
ErrorCode Win32Platform::findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                   FindData& first) {
  search.reset();
  WIN32_FIND_DATAW found{};
  HANDLE handle = ::FindFirstFileW(pattern.c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  first = FromFindData(found);
  search = std::make_unique<Win32Search>(handle);
  return err::kSuccess;
}

ErrorCode Win32Platform::copyFile(const std::wstring& source, const std::wstring& destination,
                                  bool failIfExists) {
  // With failIfExists an existing destination makes the copy fail; otherwise the destination is
  // overwritten.
  return Checked(::CopyFileW(source.c_str(), destination.c_str(), failIfExists ? TRUE : FALSE));
}

ErrorCode Win32Platform::deleteFile(const std::wstring& path) { return Checked(::DeleteFileW(path.c_str())); }

ErrorCode Win32Platform::createDirectory(const std::wstring& path) {
  return Checked(::CreateDirectoryW(path.c_str(), nullptr));
}

ErrorCode Win32Platform::removeDirectory(const std::wstring& path) {
  return Checked(::RemoveDirectoryW(path.c_str()));
}

ErrorCode Win32Platform::getFileAttributes(const std::wstring& path, std::uint32_t& attributes) {
  attributes = ::GetFileAttributesW(path.c_str());
  // On failure `attributes` holds INVALID_FILE_ATTRIBUTES.
  return attributes == INVALID_FILE_ATTRIBUTES ? LastError() : err::kSuccess;
}

// Reports the free bytes available to the caller, which quotas can make less than the total free
// on the volume; on failure it is 0.
ErrorCode Win32Platform::getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) {
  ULARGE_INTEGER toCaller{};
  freeBytes = 0;
  if (!::GetDiskFreeSpaceExW(path.c_str(), &toCaller, nullptr, nullptr)) return LastError();
  freeBytes = toCaller.QuadPart;
  return err::kSuccess;
}

std::wstring Win32Platform::systemDirectory() {
  return DirectoryFrom([](DWORD size, wchar_t* buffer) { return ::GetSystemDirectoryW(buffer, size); });
}

std::wstring Win32Platform::windowsDirectory() {
  return DirectoryFrom([](DWORD size, wchar_t* buffer) { return ::GetWindowsDirectoryW(buffer, size); });
}

std::wstring Win32Platform::tempPath() {
  return DirectoryFrom([](DWORD size, wchar_t* buffer) { return ::GetTempPathW(size, buffer); });
}

std::wstring Win32Platform::currentDirectory() {
  return DirectoryFrom([](DWORD size, wchar_t* buffer) { return ::GetCurrentDirectoryW(size, buffer); });
}

ErrorCode Win32Platform::openFile(const std::wstring& path, FileMode mode, std::unique_ptr<OpenFile>& file) {
  file.reset();
  // Shared for reading and writing, as the C library opens files: a reader of the log may look
  // while the tool writes it.
  // Append access alone (no GENERIC_WRITE) is what makes every write land at the end of the file
  // as it is at that moment, whoever else appends.
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  // kRead opens an existing file for reading only; kUpdate opens an existing file for reading and
  // writing; kCreate creates the file or truncates it; kAppend creates the file when it is
  // missing.
  switch (mode) {
  case FileMode::kRead: access = GENERIC_READ; break;
  case FileMode::kUpdate: break;
  case FileMode::kCreate: disposition = CREATE_ALWAYS; break;
  case FileMode::kAppend:
    access = GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE;
    disposition = OPEN_ALWAYS;
    break;
  }
  HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Because `file` was reset at the start, a failure leaves it empty.
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  file = std::make_unique<Win32File>(handle);
  return err::kSuccess;
}

} // namespace zel::platform::win32
