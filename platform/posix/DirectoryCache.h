#pragma once
// Directories that resolving a Windows path has found, by their Windows name, held open, so that
// the next name in the same directory costs one stat of it instead of a look at every component on
// the way. An entry is used only while its host path still leads to a directory with the same
// device and inode number as the one held: a directory on the way that is renamed, removed or
// replaced sends the name to another inode (or none), and the walk is made again. Whatever the
// path leads to by then, the calls act in the directory held, which the walk reached without a
// link it did not check. What one stat cannot see is left to the walk of a name not cached yet: a
// second spelling of a name made beside the one found (which Windows would not allow).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/posix/HostFile.h"

namespace zel::platform::posix {

class DirectoryCache {
public:
  struct Entry {
    std::string hostDrive;                 // the drive's directory the walk started from
    std::string hostDir;                   // the directory found
    bool passedLink = false;               // the walk met a symbolic link on the way
    std::shared_ptr<const Descriptor> dir; // the directory found, held open
    dev_t device = 0;
    ino_t inode = 0;
    // What the check of Find saw of the directory: the names in it are known from a listing
    // whose stamps these still are, without asking again.
    struct stat checked {};
  };

  // The entry of `windowsName` (upper-cased), when its host path still leads to the directory held.
  bool Find(const std::wstring& windowsName, Entry& entry);
  // Keeps what a walk found (the device and inode of the directory held are read here); nothing
  // when it is not a directory.
  void Remember(const std::wstring& windowsName, Entry entry);

private:
  // Every entry holds its directory open, and a process may hold 1,024 descriptors; a tree walked
  // once in full would leave one entry per directory, so the cache starts over rather than grow.
  static constexpr std::size_t kMaxEntries = 256;

  std::mutex mutex_;
  std::unordered_map<std::wstring, Entry> entries_;
};

} // namespace zel::platform::posix
