#pragma once
// Windows file attributes of host files. A file whose owner write bit is clear is read-only: the
// bit, not access(), decides, because the tool may run as root, who may write anything.
#include <sys/stat.h>

#include <cstdint>

namespace zel::platform::posix {

bool IsReadOnly(const struct stat& st);

// kAttrDirectory or kAttrArchive, with kAttrReadOnly when IsReadOnly.
std::uint32_t AttributesOf(const struct stat& st);

} // namespace zel::platform::posix
