#include "platform/posix/HostAttributes.h"

#include <cerrno>

#include "platform/Platform.h"
#include "platform/posix/ErrnoMap.h"

namespace zel::platform::posix {

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

std::uint32_t AttributesOf(const struct stat& st) {
  std::uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (IsReadOnly(st)) attributes |= kAttrReadOnly;
  return attributes;
}

bool IsHostLink(const std::string& hostPath) {
  struct stat st {};
  return ::lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

ErrorCode StatHostPath(const std::string& hostPath, struct stat& st) {
  if (::stat(hostPath.c_str(), &st) == 0) return err::kSuccess;
  const int statError = errno;
  if (::lstat(hostPath.c_str(), &st) == 0) return err::kSuccess;
  return FromErrno(statError);
}

} // namespace zel::platform::posix
