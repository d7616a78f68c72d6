#include "platform/posix/HostFile.h"

#include <fcntl.h>

#include <vector>

namespace zel::platform::posix {
namespace {

[[nodiscard]] ErrorCode CopyContents(int from, int to) {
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

ErrorCode OpenHostDirectory(const std::string& path, std::shared_ptr<const Descriptor>& out) {
  auto dir = std::make_shared<Descriptor>(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir->get() < 0) return errno == EACCES ? err::kAccessDenied : err::kPathNotFound;
  out = std::move(dir);
  return err::kSuccess;
}

ErrorCode OpenDirectory(const HostPlace& place, std::shared_ptr<const Descriptor>& out, bool follow) {
  if (place.name == ".") {
    out = place.dir;
    return err::kSuccess;
  }
  const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  auto dir = std::make_shared<Descriptor>(::openat(place.Dir(), place.name.c_str(), flags));
  if (dir->get() < 0) {
    if (errno == ENOENT) return err::kPathNotFound;
    return errno == ENOTDIR || errno == ELOOP ? err::kAccessDenied : LastHostError();
  }
  out = std::move(dir);
  return err::kSuccess;
}

ErrorCode StatPlace(const HostPlace& place, struct stat& st) {
  return ::fstatat(place.Dir(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? err::kSuccess
                                                                                   : LastHostError();
}

ErrorCode OpenRegularFile(const HostPlace& place, int flags, Descriptor& fd, struct stat& st,
                          mode_t createMode) {
  fd.Reset(
      ::openat(place.Dir(), place.name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, createMode));
  // ENXIO: a FIFO without a reader opened for writing, or a device without its driver. ELOOP: a
  // link where the resolution found none.
  if (fd.get() < 0) return errno == ENXIO || errno == ELOOP ? err::kAccessDenied : LastHostError();
  if (::fstat(fd.get(), &st) != 0) return LastHostError();
  if (!S_ISREG(st.st_mode)) return err::kAccessDenied;
  // The status flags are those it was opened with (F_SETFL ignores the access mode and the
  // creation flags), so they need not be asked for.
  if (::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return LastHostError();
  return err::kSuccess;
}

ErrorCode WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return err::kSuccess;
}

HostFile::~HostFile() { ::close(fd_); }

ErrorCode WriteAllAt(int fd, const void* data, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, bytes, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    bytes += n;
    offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return err::kSuccess;
}

ErrorCode HostFile::Write(const void* data, std::size_t size) { return WriteAll(fd_, data, size); }

ErrorCode HostFile::ReadToEnd(std::vector<std::uint8_t>& out) {
  out.clear();
  return ReadAll(fd_, out);
}

ErrorCode HostFile::SeekToEnd() { return ::lseek(fd_, 0, SEEK_END) < 0 ? LastHostError() : err::kSuccess; }

ErrorCode HostFile::ReadLast(std::size_t count, std::vector<std::uint8_t>& out) {
  out.clear();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return LastHostError();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t start = size > count ? size - count : 0;
  out.resize(static_cast<std::size_t>(size - start));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(start + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return LastHostError();
    }
    if (n == 0) break; // cut short since the size was taken
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return err::kSuccess;
}

ErrorCode OpenHostFile(const HostPlace& place, FileMode mode, std::unique_ptr<OpenFile>& file) {
  int flags = 0;
  switch (mode) {
  case FileMode::kRead: flags = O_RDONLY; break;
  case FileMode::kUpdate: flags = O_RDWR; break;
  case FileMode::kCreate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
  case FileMode::kAppend: flags = O_RDWR | O_CREAT | O_APPEND; break;
  }
  Descriptor fd;
  struct stat st {};
  if (ErrorCode e = OpenRegularFile(place, flags, fd, st)) return e;
  file = std::make_unique<HostFile>(fd.Release());
  return err::kSuccess;
}

ErrorCode CopyHostFile(const HostPlace& source, const HostPlace& destination) {
  Descriptor from;
  struct stat st {};
  if (ErrorCode e = OpenRegularFile(source, O_RDONLY, from, st)) return e;
  Descriptor to;
  struct stat existing {};
  if (ErrorCode e = OpenRegularFile(destination, O_WRONLY | O_CREAT | O_TRUNC, to, existing, 0600)) return e;
  ErrorCode e = CopyContents(from.get(), to.get());
  if (e == err::kSuccess) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(to.get(), times) != 0 || ::fchmod(to.get(), st.st_mode & 0777) != 0) e = LastHostError();
  }
  if (e != err::kSuccess) ::unlinkat(destination.Dir(), destination.name.c_str(), 0);
  return e;
}

} // namespace zel::platform::posix
