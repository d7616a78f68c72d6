#include "platform/posix/LibraryTable.h"

#include <dlfcn.h>

namespace zel::platform::posix {

ErrorCode LibraryTable::Load(const std::string& hostPath, LibraryHandle& library) {
  library = 0;
  void* dl = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return err::kModNotFound;
  std::lock_guard lock(mutex_);
  library = reinterpret_cast<LibraryHandle>(dl);
  ++loads_[library];
  return err::kSuccess;
}

void* LibraryTable::Symbol(LibraryHandle library, const char* name) const {
  if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!loads_.contains(library)) return nullptr;
  }
  return dlsym(reinterpret_cast<void*>(library), name);
}

void LibraryTable::Free(LibraryHandle library) {
  std::lock_guard lock(mutex_);
  auto it = loads_.find(library);
  if (it == loads_.end()) return;
  dlclose(reinterpret_cast<void*>(library));
  if (--it->second == 0) loads_.erase(it);
}

} // namespace zel::platform::posix
