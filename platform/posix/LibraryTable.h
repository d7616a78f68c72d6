#pragma once
// The shared objects a PosixPlatform has loaded, behind Windows-style module handles. Loading the
// same file twice gives the same handle and needs two frees, as with LoadLibraryW.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "platform/Platform.h"

namespace zel::platform::posix {

class LibraryTable {
public:
  LibraryTable() = default;
  // Libraries still loaded stay loaded: code of theirs may still run (static destructors).
  ~LibraryTable() = default;
  LibraryTable(const LibraryTable&) = delete;
  LibraryTable& operator=(const LibraryTable&) = delete;

  // dlopen (RTLD_NOW | RTLD_LOCAL); 126 when the file cannot be loaded.
  [[nodiscard]] ErrorCode Load(const std::string& hostPath, LibraryHandle& library);
  // dlsym; null for an unknown handle, an unknown symbol or an ordinal (a value below 0x10000).
  void* Symbol(LibraryHandle library, const char* name) const;
  // dlclose once; unknown handles are ignored.
  void Free(LibraryHandle library);

private:
  mutable std::mutex mutex_;
  std::map<LibraryHandle, std::size_t> loads_; // handle -> loads not yet freed
};

} // namespace zel::platform::posix
