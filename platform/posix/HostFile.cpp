#include "platform/posix/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/ErrnoMap.h"

namespace zel::platform::posix {
namespace {

ErrorCode WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return err::kSuccess;
}

// Closes on scope exit.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

ErrorCode CopyContents(int from, int to) {
  std::vector<std::uint8_t> buffer(1 << 16);
  for (;;) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n == 0) return err::kSuccess;
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    if (ErrorCode e = WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return e;
  }
}

} // namespace

HostFile::~HostFile() { ::close(fd_); }

ErrorCode HostFile::Write(const void* data, std::size_t size) {
  return WriteAll(fd_, static_cast<const std::uint8_t*>(data), size);
}

ErrorCode HostFile::ReadToEnd(std::vector<std::uint8_t>& out) {
  out.clear();
  std::uint8_t buffer[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n == 0) return err::kSuccess;
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    out.insert(out.end(), buffer, buffer + n);
  }
}

ErrorCode HostFile::SeekToEnd() {
  return ::lseek(fd_, 0, SEEK_END) < 0 ? LastHostError() : err::kSuccess;
}

ErrorCode OpenHostFile(const std::string& hostPath, FileMode mode, std::unique_ptr<OpenFile>& file) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::kRead: flags |= O_RDONLY; break;
    case FileMode::kUpdate: flags |= O_RDWR; break;
    case FileMode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd = ::open(hostPath.c_str(), flags, 0666);
  if (fd < 0) return LastHostError();
  file = std::make_unique<HostFile>(fd);
  return err::kSuccess;
}

ErrorCode CopyHostFile(const std::string& source, const std::string& destination) {
  Fd from{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (from.fd < 0) return LastHostError();
  struct stat st {};
  if (::fstat(from.fd, &st) != 0) return LastHostError();
  Fd to{::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
  if (to.fd < 0) return LastHostError();
  ErrorCode e = CopyContents(from.fd, to.fd);
  if (e == err::kSuccess) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(to.fd, times) != 0 || ::fchmod(to.fd, st.st_mode & 0777) != 0) e = LastHostError();
  }
  if (e != err::kSuccess) ::unlink(destination.c_str());
  return e;
}

} // namespace zel::platform::posix
