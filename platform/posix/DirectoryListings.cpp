#include "platform/posix/DirectoryListings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/Text.h"
#include "platform/posix/HostFile.h"

namespace zel::platform::posix {
namespace {

std::wstring KeyOf(std::string_view hostName) { return text::ToUpper(text::FromUtf8(hostName)); }

} // namespace

ErrorCode DirectoryListings::Find(const std::string& dir, int dirFd, const std::wstring& name,
                                  std::vector<std::string>& hostNames) {
  hostNames.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  Listing* listing = Current(dir, dirFd);
  if (!listing) {
    Listing fresh;
    if (ErrorCode e = Read(dirFd, fresh)) return e;
    if (listings_.size() >= kMaxListings) Evict();
    listing = &(listings_[dir] = std::move(fresh));
  }
  listing->used = ++uses_;
  auto it = listing->names.find(text::ToUpper(name));
  if (it != listing->names.end()) hostNames = it->second;
  return err::kSuccess;
}

bool DirectoryListings::Known(const std::string& dir, const struct stat& dirStat, const std::wstring& name,
                              std::vector<std::string>& hostNames) {
  hostNames.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = listings_.find(dir);
  if (it == listings_.end() || it->second.racy || SignatureOf(dirStat) != it->second.stamp) return false;
  Listing& listing = it->second;
  listing.used = ++uses_;
  auto names = listing.names.find(text::ToUpper(name));
  if (names != listing.names.end()) hostNames = names->second;
  return true;
}

// The directory is read again when it changed while it was read; one that never holds still is
// taken as last read and read again on its next use.
ErrorCode DirectoryListings::Read(int dirFd, Listing& listing) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const timespec start = CoarseNow();
    Descriptor readable(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() < 0) return errno == EACCES ? err::kAccessDenied : err::kFileNotFound;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(readable.get()), &::closedir);
    if (!d) return err::kFileNotFound;
    readable.Release();
    struct stat before {
    }, after{};
    if (::fstat(::dirfd(d.get()), &before) != 0) return err::kFileNotFound;
    listing.names.clear();
    while (const dirent* e = ::readdir(d.get())) {
      std::string_view host = e->d_name;
      if (host == "." || host == "..") continue;
      listing.names[KeyOf(host)].emplace_back(host);
    }
    if (::fstat(::dirfd(d.get()), &after) != 0) return err::kFileNotFound;
    listing.stamp = SignatureOf(after);
    const bool held = SignatureOf(before) == listing.stamp;
    listing.racy = !held || IsRacy(listing.stamp, start);
    if (held) break;
  }
  return err::kSuccess;
}

void DirectoryListings::Evict() {
  auto oldest = listings_.begin();
  for (auto it = listings_.begin(); it != listings_.end(); ++it)
    if (it->second.used < oldest->second.used) oldest = it;
  if (oldest != listings_.end()) listings_.erase(oldest);
}

DirectoryListings::Listing* DirectoryListings::Current(const std::string& dir, int dirFd) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return nullptr;
  struct stat st {};
  if (!it->second.racy && ::fstat(dirFd, &st) == 0 && SignatureOf(st) == it->second.stamp) return &it->second;
  listings_.erase(it);
  return nullptr;
}

// The lock is held across the change, so that no other thread of the process changes the
// directory between the check of its stamps and the new ones.
ErrorCode DirectoryListings::ChangeName(const std::string& dir, const HostPlace& place,
                                        const std::function<ErrorCode()>& change) {
  const std::string& name = place.name;
  std::lock_guard<std::mutex> lock(mutex_);
  Listing* listing = Current(dir, place.Dir());
  const ErrorCode result = change();
  if (!listing) return result;

  // Setting the time needs a descriptor opened to read, which the one held for lookups is not.
  Descriptor fd(::openat(place.Dir(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    listings_.erase(dir);
    return result;
  }
  // A change that failed, or one that did not touch the names (a file written over), leaves the
  // directory as it was.
  if (SignatureOf(st) == listing->stamp) return result;
  std::vector<std::string>& spellings = listing->names[KeyOf(name)];
  const auto at = std::find(spellings.begin(), spellings.end(), name);
  struct stat entry {};
  const bool exists = ::fstatat(place.Dir(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && at == spellings.end()) spellings.push_back(name);
  if (!exists && at != spellings.end()) spellings.erase(at);
  listing->used = ++uses_;
  listing->racy = !MarkOurs(fd.get(), st);
  listing->stamp = SignatureOf(st);
  return result;
}

} // namespace zel::platform::posix
