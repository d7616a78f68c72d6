#pragma once
// Parsed INI files by host path (read and written at the place the caller resolved it to), so that reading many keys of one file reads and parses it once.
// Every use checks the file on disk first (inode, size, change and modification times with
// nanoseconds), so a change by anyone, this process or another, is seen on the next call. Writes
// go straight to the file: the new bytes are in it when Update returns. A write puts only the
// bytes from the first changed one on, and the cache keeps the file's new stamps, so that the
// next call neither reads nor parses the file again.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/posix/HostFile.h"

namespace zel::platform::posix {

class ProfileCache {
public:
  // Asked only when a file must be parsed or created, since finding the code page may cost a
  // registry read.
  using CodePageSource = std::function<std::uint32_t()>;

  // The text of ANSI files is converted by `converter`: the back end that owns the cache.
  explicit ProfileCache(Platform& converter = Sys());
  ~ProfileCache();
  ProfileCache(const ProfileCache&) = delete;
  ProfileCache& operator=(const ProfileCache&) = delete;

  // The current content of the file `place`, kept by its host path `hostPath`. `file` stays valid
  // until the next call on the cache. Errors: 2 missing, 3 a directory on the way is missing, 5 a
  // directory, a link or no rights to read. `known`: what the host said of the file a moment ago,
  // when the caller has just asked.
  [[nodiscard]] ErrorCode Load(const std::string& hostPath, const HostPlace& place,
                               const CodePageSource& codePage, const IniFile*& file,
                               const struct stat* known = nullptr);

  // Loads the file (an empty ANSI file when it does not exist), lets `edit` change it and, when
  // edit returns true or the file did not exist, writes the new content to the file: from the
  // first byte that changed, then cut at the new size.
  // `created` tells whether the file was missing. Errors: those of Load other than 2, and of
  // writing (5 no rights, 112 disk full).
  [[nodiscard]] ErrorCode Update(const std::string& hostPath, const HostPlace& place,
                                 const CodePageSource& codePage, const std::function<bool(IniFile&)>& edit,
                                 bool& created, const struct stat* known = nullptr);

  // Forgets every parsed file.
  void Flush();

  // What the cache has done so far, for tests that check it does no more than it must.
  struct Counters {
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t filesParsed = 0;
  };
  const Counters& counters() const { return counters_; }

private:
  struct Entry;
  Entry* Find(const std::string& hostPath);
  Entry& Insert(const std::string& hostPath);
  void Forget(const std::string& hostPath);

  Platform& converter_;
  std::vector<std::unique_ptr<Entry>> entries_; // most recently used last
  Counters counters_;
};

} // namespace zel::platform::posix
