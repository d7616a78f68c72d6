#pragma once
// The names of host directories, kept by host path and read through the directory held open, so
// that looking a name up without regard to case (a name not there yet: every file a copy creates)
// costs one stat of the directory instead of a read of all of it. A listing is used only while
// the directory's stamps (device, inode, size, change and modification times with nanoseconds)
// are those it was read with; a listing read within the clock tick of the directory's last change
// is read again on its next use.
//
// The process's own changes keep the listing: ChangeName checks the stamps before the change,
// makes it, puts the name in or takes it out, and marks the directory's new modification time as
// its own (a nanosecond back), a time no later change by anyone can give it. A change by another
// process between that check and the change itself (the few system calls of one call) is the
// only one a listing can miss; it is seen once the directory changes again through another
// process or the listing is dropped. Where the time cannot be set (no rights), the listing is
// read again on its next use.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Errors.h"
#include "platform/posix/FileStamp.h"
#include "platform/posix/HostFile.h"

namespace zel::platform::posix {

class DirectoryListings {
public:
  // The names of the directory `dirFd` (host path `dir`) equal to `name` without regard to case, in
  // the order the host lists them. 0 (with `hostNames` possibly empty), 2 the directory is gone,
  // 5 it cannot be read.
  [[nodiscard]] ErrorCode Find(const std::string& dir, int dirFd, const std::wstring& name,
                               std::vector<std::string>& hostNames);

  // Find answered from the listing alone, when `dirStat` (the directory's status just taken by the
  // caller) shows that the directory has not changed since it was read: a name absent then is
  // absent now, at no cost. False when the listing cannot tell (none kept, stale or racy); the
  // caller then asks Find.
  bool Known(const std::string& dir, const struct stat& dirStat, const std::wstring& name,
             std::vector<std::string>& hostNames);

  // Runs `change` (which creates, removes or renames `place`, and gives its result) with the
  // listing of its directory (host path `dir`) kept up to date. Gives what `change` gave.
  ErrorCode ChangeName(const std::string& dir, const HostPlace& place,
                       const std::function<ErrorCode()>& change);

private:
  // Listings of the directories looked in. An install makes a few directories of its own per
  // plug-in and adds to a few shared ones all along: the listing used longest ago makes room, so
  // that the shared directories, the big ones, stay.
  static constexpr std::size_t kMaxListings = 64;

  struct Listing {
    Signature stamp;
    bool racy = false;
    std::uint64_t used = 0; // when it was last used, on the clock of uses_
    std::unordered_map<std::wstring, std::vector<std::string>> names; // by upper-cased name
  };

  [[nodiscard]] ErrorCode Read(int dirFd, Listing& listing);
  // The listing of `dir` while the stamps of `dirFd` are its; null otherwise (and the stale one is
  // dropped).
  Listing* Current(const std::string& dir, int dirFd);

  // Makes room for one more listing.
  void Evict();

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> listings_;
  std::uint64_t uses_ = 0;
};

} // namespace zel::platform::posix
