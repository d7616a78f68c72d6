#pragma once
// Host files opened byte for byte, and the content copy of CopyFileW. The descriptor helpers here
// are shared by every reader and writer of host files (open files, copies, the profile cache).
//
// A file is never named by its host path: a path is looked up again by the kernel, link by link,
// and a vendor who swaps a directory of its plug-in for a link between the machine root's check and
// the open would lead the open anywhere. Every call acts on a HostPlace, an entry of a directory
// held open since the resolution walked to it, with the *at calls and O_NOFOLLOW.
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

// An entry of an open host directory: `name` in `dir` ("." for the directory itself). The
// directory is shared, so that a resolution kept by the machine root and the calls that use it
// hold it open together.
struct HostPlace {
  std::shared_ptr<const Descriptor> dir;
  std::string name;
  int Dir() const { return dir ? dir->get() : -1; }
};

// Opens the host directory `path` (O_PATH: for the *at calls and status only), following its links:
// for the owner's directories (the drives and shares) and the calls that may follow any link.
// 3 when it is missing or no directory.
[[nodiscard]] ErrorCode OpenHostDirectory(const std::string& path, std::shared_ptr<const Descriptor>& out);

// Opens the directory `place` names (O_PATH), following a link there only when `follow`. 3 when it
// is gone; 5 when something else is there now (a link, a file), as for a link refused.
[[nodiscard]] ErrorCode OpenDirectory(const HostPlace& place, std::shared_ptr<const Descriptor>& out,
                                      bool follow = false);

// The status of the entry itself (a link is not followed).
[[nodiscard]] ErrorCode StatPlace(const HostPlace& place, struct stat& st);

// Opens `place` with `flags` (O_CLOEXEC and O_NOFOLLOW are added; O_CREAT creates with
// `createMode` before the umask) and gives its status in `st`. Only a regular file is opened: a
// FIFO or a device under the name would block the open or the reads that follow, so the open does
// not wait and anything else is 5, a link put there since the name was resolved included.
[[nodiscard]] ErrorCode OpenRegularFile(const HostPlace& place, int flags, Descriptor& fd, struct stat& st,
                                        mode_t createMode = 0666);

// Writes all of `data`, going on after short writes and interruptions.
[[nodiscard]] ErrorCode WriteAll(int fd, const void* data, std::size_t size);
// Writes all of `data` at `offset` (pwrite: no seek of its own, the file offset stays).
[[nodiscard]] ErrorCode WriteAllAt(int fd, const void* data, std::size_t size, off_t offset);

// Appends what is left of the file to `out` (a byte vector or a std::string).
template <typename Bytes>
ErrorCode ReadAll(int fd, Bytes& out) {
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
  [[nodiscard]] ErrorCode ReadLast(std::size_t count, std::vector<std::uint8_t>& out) override;

private:
  int fd_;
};

// Opens `place` as FileMode says: kRead read-only, kUpdate read-write without truncation,
// kCreate created or truncated, kAppend created when missing with every write at the end. The caller has checked existence, directories and the read-only
// bit; anything but a regular file is refused with 5.
[[nodiscard]] ErrorCode OpenHostFile(const HostPlace& place, FileMode mode, std::unique_ptr<OpenFile>& file);

// Copies the contents of `source` over `destination` (created or truncated), then gives the
// destination the source's permission bits (so read-only and executable carry over) and
// modification time. A destination left incomplete by a failure is removed. Both must be regular
// files (5 otherwise).
[[nodiscard]] ErrorCode CopyHostFile(const HostPlace& source, const HostPlace& destination);

} // namespace zel::platform::posix
