#pragma once
// Host files opened byte for byte, and the content copy of CopyFileW. The descriptor helpers here
// are shared by every reader and writer of host files (open files, copies, the profile cache).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/posix/ErrnoMap.h"

namespace zel::platform::posix {

// A host file descriptor, closed when it goes out of scope.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Hands the descriptor over; this object no longer closes it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // close() may report a failed write (network file systems); the caller wants to know.
  int Close() { return ::close(Release()); }

private:
  int fd_;
};

// Opens `path` with `flags` (O_CLOEXEC is added; O_CREAT creates with `createMode` before the
// umask) and gives its status in `st`. Only a regular file is opened: a FIFO or a device under the
// name would block the open or the reads that follow, so the open does not wait and anything
// else is 5.
[[nodiscard]] ErrorCode OpenRegularFile(const std::string& path, int flags, Descriptor& fd, struct stat& st,
                          mode_t createMode = 0666);

// Writes all of `data`, going on after short writes and interruptions.
[[nodiscard]] ErrorCode WriteAll(int fd, const void* data, std::size_t size);

// Appends what is left of the file to `out` (a byte vector or a std::string).
template <typename Bytes> ErrorCode ReadAll(int fd, Bytes& out) {
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) return err::kSuccess;
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    out.insert(out.end(), chunk, chunk + n);
  }
}

// An open host file. Writes go straight to the kernel, unbuffered, so that another reader (or a
// crash) sees every line that was written.
class HostFile : public OpenFile {
public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  [[nodiscard]] ErrorCode Write(const void* data, std::size_t size) override;
  [[nodiscard]] ErrorCode ReadToEnd(std::vector<std::uint8_t>& out) override;
  [[nodiscard]] ErrorCode SeekToEnd() override;

private:
  int fd_;
};

// Opens `hostPath` as FileMode says: kRead read-only, kUpdate read-write without truncation,
// kCreate created or truncated. The caller has checked existence, directories and the read-only
// bit; anything but a regular file is refused with 5.
[[nodiscard]] ErrorCode OpenHostFile(const std::string& hostPath, FileMode mode, std::unique_ptr<OpenFile>& file);

// Copies the contents of `source` over `destination` (created or truncated), then gives the
// destination the source's permission bits (so read-only and executable carry over) and
// modification time. A destination left incomplete by a failure is removed. Both must be regular
// files (5 otherwise).
[[nodiscard]] ErrorCode CopyHostFile(const std::string& source, const std::string& destination);

} // namespace zel::platform::posix
