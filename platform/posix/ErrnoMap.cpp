#include "platform/posix/ErrnoMap.h"

#include <cerrno>

namespace zel::platform::posix {

ErrorCode FromErrno(int error) {
  switch (error) {
  case 0: return err::kSuccess;
  case ENOENT: return err::kFileNotFound;
  case ENOTDIR: return err::kPathNotFound;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS: return err::kAccessDenied;
  case EEXIST: return err::kAlreadyExists;
  case ENOTEMPTY: return err::kDirNotEmpty;
  case ENOSPC:
  case EDQUOT: return err::kDiskFull;
  case ENAMETOOLONG: return err::kFilenameExcedRange;
  case EBUSY:
  case ETXTBSY: return err::kSharingViolation;
  case EINVAL: return err::kInvalidParameter;
  case ENOMEM:
  case EAGAIN: return err::kNotEnoughMemory;
  case EMFILE:
  case ENFILE: return err::kTooManyOpenFiles;
  case EBADF: return err::kInvalidHandle;
  case EXDEV: return err::kNotSameDevice;
  case EFBIG: return err::kFileTooLarge;
  case ELOOP: return err::kCantResolveFilename;
  case ENOEXEC: return err::kBadExeFormat;
  case E2BIG: return err::kInvalidParameter;
  default: return err::kGenFailure;
  }
}

ErrorCode LastHostError() { return FromErrno(errno); }

} // namespace zel::platform::posix
