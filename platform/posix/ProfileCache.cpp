#include "platform/posix/ProfileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>

#include "platform/posix/ErrnoMap.h"
#include "platform/posix/FileStamp.h"
#include "platform/posix/HostFile.h"

namespace zel::platform::posix {
namespace {

// Windows itself keeps only the most recent file; a few more cover a descriptor, its catalogue and
// the list files that are read in turn.
constexpr std::size_t kMaxEntries = 16;

// Reads the whole file. When it changes while it is read, reads again; a file that never holds
// still is taken as last read and checked again on the next use.
[[nodiscard]] ErrorCode ReadFile(const HostPlace& place, std::string& bytes, Signature& signature,
                                 bool& racy) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const timespec start = CoarseNow();
    Descriptor fd;
    struct stat before {};
    if (ErrorCode error = OpenRegularFile(place, O_RDONLY, fd, before)) return error;
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(before.st_size));
    if (ErrorCode error = ReadAll(fd.get(), bytes)) return error;
    struct stat after {};
    if (::fstat(fd.get(), &after) != 0) return FromErrno(errno);
    signature = SignatureOf(after);
    racy = !(SignatureOf(before) == signature) || IsRacy(signature, start);
    if (SignatureOf(before) == signature) break;
  }
  return err::kSuccess;
}

// Replaces the content in place (the file keeps its inode, rights and links): the bytes from
// `from` on are written there and the file is cut after them; the bytes before are those the file
// holds already. Opening with O_CREAT fails with ENOENT only when the directory is missing.
[[nodiscard]] ErrorCode WriteFile(const HostPlace& place, std::string_view bytes, std::size_t from,
                                  Signature& signature, bool& racy) {
  Descriptor fd;
  struct stat st {};
  if (ErrorCode error = OpenRegularFile(place, O_WRONLY | O_CREAT, fd, st))
    return error == err::kFileNotFound ? err::kPathNotFound : error;
  if (ErrorCode error =
          WriteAllAt(fd.get(), bytes.data() + from, bytes.size() - from, static_cast<off_t>(from)))
    return error;
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return FromErrno(errno);
  if (::fstat(fd.get(), &st) != 0) return FromErrno(errno);
  racy = !MarkOurs(fd.get(), st);
  signature = SignatureOf(st);
  if (fd.Close() != 0) return FromErrno(errno);
  return err::kSuccess;
}

} // namespace

struct ProfileCache::Entry {
  explicit Entry(Platform& converter) : file(0, converter) {}
  std::string hostPath;
  Signature signature;
  // The stamps cannot prove that the file is unchanged; the next use compares the bytes.
  bool racy = true;
  IniFile file; // holds the bytes it was parsed from, as the file had them
};

ProfileCache::ProfileCache(Platform& converter) : converter_(converter) {}
ProfileCache::~ProfileCache() = default;

ProfileCache::Entry* ProfileCache::Find(const std::string& hostPath) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->hostPath == hostPath; });
  if (it == entries_.end()) return nullptr;
  std::rotate(it, it + 1, entries_.end());
  return entries_.back().get();
}

ProfileCache::Entry& ProfileCache::Insert(const std::string& hostPath) {
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(std::make_unique<Entry>(converter_));
  entries_.back()->hostPath = hostPath;
  return *entries_.back();
}

void ProfileCache::Forget(const std::string& hostPath) {
  std::erase_if(entries_, [&](const auto& e) { return e->hostPath == hostPath; });
}

void ProfileCache::Flush() { entries_.clear(); }

ErrorCode ProfileCache::Load(const std::string& hostPath, const HostPlace& place,
                             const CodePageSource& codePage, const IniFile*& file, const struct stat* known) {
  file = nullptr;
  struct stat st {};
  if (known) st = *known;
  ErrorCode error = !known && ::fstatat(place.Dir(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
                        ? FromErrno(errno)
                    : S_ISREG(st.st_mode) ? err::kSuccess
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
  if ((error = ReadFile(place, bytes, signature, racy))) {
    Forget(hostPath);
    return error;
  }
  counters_.bytesRead += bytes.size();
  const bool fresh = !entry;
  if (fresh) entry = &Insert(hostPath);
  if (fresh || entry->file.Bytes() != bytes) {
    entry->file = IniFile::Adopt(std::move(bytes), codePage(), converter_);
    ++counters_.filesParsed;
  }
  entry->signature = signature;
  entry->racy = racy;
  file = &entry->file;
  return err::kSuccess;
}

ErrorCode ProfileCache::Update(const std::string& hostPath, const HostPlace& place,
                               const CodePageSource& codePage, const std::function<bool(IniFile&)>& edit,
                               bool& created, const struct stat* known) {
  created = false;
  const IniFile* current = nullptr;
  ErrorCode error = Load(hostPath, place, codePage, current, known);
  if (error == err::kFileNotFound) {
    created = true;
    Entry& fresh = Insert(hostPath);
    fresh.file = IniFile(codePage(), converter_);
  } else if (error) {
    return error;
  }
  Entry& entry = *Find(hostPath);
  if (!edit(entry.file) && !created) return err::kSuccess;
  const std::string_view bytes = entry.file.Bytes();
  const std::size_t from = created ? 0 : std::min(entry.file.ChangedFrom(), bytes.size());
  Signature signature;
  bool racy = true;
  if ((error = WriteFile(place, bytes, from, signature, racy))) {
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
