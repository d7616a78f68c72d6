#include "platform/posix/DirectoryCache.h"

#include <sys/stat.h>

namespace zel::platform::posix {

bool DirectoryCache::Find(const std::wstring& windowsName, Entry& entry) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(windowsName);
    if (it == entries_.end()) return false;
    entry = it->second;
  }
  struct stat& st = entry.checked;
  return ::stat(entry.hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == entry.device &&
         st.st_ino == entry.inode;
}

void DirectoryCache::Remember(const std::wstring& windowsName, Entry entry) {
  struct stat st {};
  if (!entry.dir || ::fstat(entry.dir->get(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_[windowsName] = std::move(entry);
}

} // namespace zel::platform::posix
