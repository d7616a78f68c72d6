#include "platform/posix/ProfileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>

#include "platform/posix/ErrnoMap.h"
#include "platform/posix/HostFile.h"

namespace zel::platform::posix {
namespace {

// Windows itself keeps only the most recent file; a few more cover a descriptor, its catalogue and
// the list files that are read in turn.
constexpr std::size_t kMaxEntries = 16;

struct Signature {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
bool operator<(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
bool operator==(const Signature& a, const Signature& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified &&
         a.changed == b.changed;
}

Signature SignatureOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The clock the kernel stamps files with.
timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// A file stamped no earlier than `readStart` (the clock when its bytes were read) can be changed
// again within the same clock tick without any visible difference in its stamps; such an entry is
// compared by content on its next use. Stamps of whole seconds suggest a file system that keeps
// no more than that (or two seconds), so those files get a window of two seconds.
bool IsRacy(const Signature& s, const timespec& readStart) {
  const timespec stamp = s.modified < s.changed ? s.changed : s.modified;
  if (stamp.tv_nsec == 0) return readStart.tv_sec < stamp.tv_sec + 2;
  return !(stamp < readStart);
}

// Reads the whole file. When it changes while it is read, reads again; a file that never holds
// still is taken as last read and checked again on the next use.
[[nodiscard]] ErrorCode ReadFile(const std::string& path, std::string& bytes, Signature& signature, bool& racy) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const timespec start = CoarseNow();
    Descriptor fd;
    struct stat before{};
    if (ErrorCode error = OpenRegularFile(path, O_RDONLY, fd, before)) return error;
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(before.st_size));
    if (ErrorCode error = ReadAll(fd.get(), bytes)) return error;
    struct stat after{};
    if (::fstat(fd.get(), &after) != 0) return FromErrno(errno);
    signature = SignatureOf(after);
    racy = !(SignatureOf(before) == signature) || IsRacy(signature, start);
    if (SignatureOf(before) == signature) break;
  }
  return err::kSuccess;
}

// The stamp a moment before `t`.
timespec JustBefore(timespec t) {
  if (t.tv_nsec > 0) return {t.tv_sec, t.tv_nsec - 1};
  return {t.tv_sec - 1, 999999999};
}

// After a write the stamps are as new as the kernel clock, so a second writer within the same
// tick would leave them as they are. Setting the modification time back by a nanosecond gives the
// file stamps that no later write can produce: any write after this one sets the time to the
// clock again. Returns false where that cannot be done (no rights to set times, or a file system
// that keeps no nanoseconds); such a file is compared by content on its next use.
bool MarkOurs(int fd, struct stat& st) {
  const timespec ours = JustBefore(st.st_mtim);
  const timespec times[2] = {{0, UTIME_OMIT}, ours};
  if (::futimens(fd, times) != 0 || ::fstat(fd, &st) != 0) return false;
  return st.st_mtim == ours;
}

// Replaces the content in place (the file keeps its inode, rights and links): the bytes from
// `from` on are written there and the file is cut after them; the bytes before are those the file
// holds already. Opening with O_CREAT fails with ENOENT only when the directory is missing.
[[nodiscard]] ErrorCode WriteFile(const std::string& path, std::string_view bytes, std::size_t from,
                    Signature& signature, bool& racy) {
  Descriptor fd;
  struct stat st{};
  if (ErrorCode error = OpenRegularFile(path, O_WRONLY | O_CREAT, fd, st))
    return error == err::kFileNotFound ? err::kPathNotFound : error;
  if (::lseek(fd.get(), static_cast<off_t>(from), SEEK_SET) < 0) return FromErrno(errno);
  if (ErrorCode error = WriteAll(fd.get(), bytes.data() + from, bytes.size() - from)) return error;
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return FromErrno(errno);
  if (::fstat(fd.get(), &st) != 0) return FromErrno(errno);
  racy = !MarkOurs(fd.get(), st);
  signature = SignatureOf(st);
  if (fd.Close() != 0) return FromErrno(errno);
  return err::kSuccess;
}

} // namespace

struct ProfileCache::Entry {
  std::string hostPath;
  Signature signature;
  // The stamps cannot prove that the file is unchanged; the next use compares the bytes.
  bool racy = true;
  IniFile file{0}; // holds the bytes it was parsed from, as the file had them
};

ProfileCache::ProfileCache() = default;
ProfileCache::~ProfileCache() = default;

ProfileCache::Entry* ProfileCache::Find(const std::string& hostPath) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const auto& e) { return e->hostPath == hostPath; });
  if (it == entries_.end()) return nullptr;
  std::rotate(it, it + 1, entries_.end());
  return entries_.back().get();
}

ProfileCache::Entry& ProfileCache::Insert(const std::string& hostPath) {
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(std::make_unique<Entry>());
  entries_.back()->hostPath = hostPath;
  return *entries_.back();
}

void ProfileCache::Forget(const std::string& hostPath) {
  std::erase_if(entries_, [&](const auto& e) { return e->hostPath == hostPath; });
}

void ProfileCache::Flush() { entries_.clear(); }

ErrorCode ProfileCache::Load(const std::string& hostPath, const CodePageSource& codePage,
                             const IniFile*& file, const struct stat* known) {
  file = nullptr;
  struct stat st{};
  if (known) st = *known;
  ErrorCode error = !known && ::stat(hostPath.c_str(), &st) != 0 ? FromErrno(errno)
                    : S_ISREG(st.st_mode)               ? err::kSuccess
                                                        : err::kAccessDenied;
  if (error) {
    Forget(hostPath);
    return error;
  }
  Entry* entry = Find(hostPath);
  if (entry && !entry->racy && entry->signature == SignatureOf(st)) {
    file = &entry->file;
    return err::kSuccess;
  }
  std::string bytes;
  Signature signature;
  bool racy = true;
  if ((error = ReadFile(hostPath, bytes, signature, racy))) {
    Forget(hostPath);
    return error;
  }
  counters_.bytesRead += bytes.size();
  const bool fresh = !entry;
  if (fresh) entry = &Insert(hostPath);
  if (fresh || entry->file.Bytes() != bytes) {
    entry->file = IniFile::Adopt(std::move(bytes), codePage());
    ++counters_.filesParsed;
  }
  entry->signature = signature;
  entry->racy = racy;
  file = &entry->file;
  return err::kSuccess;
}

ErrorCode ProfileCache::Update(const std::string& hostPath, const CodePageSource& codePage,
                               const std::function<bool(IniFile&)>& edit, bool& created,
                               const struct stat* known) {
  created = false;
  const IniFile* current = nullptr;
  ErrorCode error = Load(hostPath, codePage, current, known);
  if (error == err::kFileNotFound) {
    created = true;
    Entry& fresh = Insert(hostPath);
    fresh.file = IniFile(codePage());
  } else if (error) {
    return error;
  }
  Entry& entry = *Find(hostPath);
  if (!edit(entry.file) && !created) return err::kSuccess;
  const std::string_view bytes = entry.file.Bytes();
  const std::size_t from = created ? 0 : std::min(entry.file.ChangedFrom(), bytes.size());
  Signature signature;
  bool racy = true;
  if ((error = WriteFile(hostPath, bytes, from, signature, racy))) {
    Forget(hostPath);
    return error;
  }
  counters_.bytesWritten += bytes.size() - from;
  entry.file.MarkSaved();
  // Another writer between our write and our look at the stamps would go unseen, as it would
  // between our look at the file before the edit and the write.
  entry.signature = signature;
  entry.racy = racy;
  return err::kSuccess;
}

} // namespace zel::platform::posix
