#pragma once
// Directories that resolving a Windows path has found, by their Windows name, so that the next
// name in the same directory costs one stat of it instead of a look at every component on the
// way. An entry is used only while its host directory is still a directory with the same device
// and inode number: a directory on the way that is renamed, removed or replaced sends the name to
// another inode (or none), and the walk is made again. What one stat cannot see is left to the
// walk of a name not cached yet: a second spelling of a name made beside the one found (which
// Windows would not allow), or a directory moved off the machine and replaced by a link to its
// new place.
#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zel::platform::posix {

class DirectoryCache {
public:
  struct Entry {
    std::string hostDrive; // the drive's directory the walk started from
    std::string hostDir;   // the directory found
    bool passedLink = false; // the walk met a symbolic link on the way
    dev_t device = 0;
    ino_t inode = 0;
  };

  // The entry of `windowsName` (upper-cased), when its directory is still the one found.
  bool Find(const std::wstring& windowsName, Entry& entry);
  // Keeps what a walk found (the directory's device and inode are read here); nothing when it is
  // not a directory any more.
  void Remember(const std::wstring& windowsName, Entry entry);

private:
  // A tree walked once in full leaves one entry per directory; the cache starts over rather
  // than grow without bound.
  static constexpr std::size_t kMaxEntries = 4096;

  std::mutex mutex_;
  std::unordered_map<std::wstring, Entry> entries_;
};

} // namespace zel::platform::posix
