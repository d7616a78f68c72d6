#pragma once
// The one place where host error numbers become Windows error codes.
//
// The mapping is the context-free one; where Windows tells situations apart that share an errno
// (a missing file, 2, against a missing directory on the way, 3), the caller decides from the
// resolved path before it reaches the host.
#include "platform/Errors.h"

namespace zel::platform::posix {

// ENOENT 2, ENOTDIR 3, EACCES/EPERM/EISDIR/EROFS 5, EEXIST 183, ENOTEMPTY 145, ENOSPC/EDQUOT 112,
// ENAMETOOLONG 206, EBUSY/ETXTBSY 32, EINVAL 87, ENOMEM/EAGAIN 8, EMFILE/ENFILE 4, EBADF 6, EXDEV 17,
// EFBIG 223, ELOOP 1921, ENOEXEC 193, E2BIG 87; 0 for 0; anything else 31 (a device failure).
[[nodiscard]] ErrorCode FromErrno(int error);

// FromErrno(errno).
[[nodiscard]] ErrorCode LastHostError();

} // namespace zel::platform::posix
