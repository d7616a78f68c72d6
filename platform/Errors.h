#pragma once
#include <cstdint>

namespace zel::platform {

// The vocabulary of every platform call: a Windows error code, 0 for success. The callers log and
// branch on these numbers, so the POSIX back end maps host errors onto them in one place.
using ErrorCode = std::uint32_t;

namespace err {
inline constexpr ErrorCode kSuccess = 0;
inline constexpr ErrorCode kInvalidFunction = 1;
inline constexpr ErrorCode kFileNotFound = 2;
inline constexpr ErrorCode kPathNotFound = 3;
inline constexpr ErrorCode kAccessDenied = 5;
inline constexpr ErrorCode kInvalidHandle = 6;
inline constexpr ErrorCode kNotEnoughMemory = 8;
inline constexpr ErrorCode kBadFormat = 11;
inline constexpr ErrorCode kInvalidData = 13;
inline constexpr ErrorCode kNoMoreFiles = 18;
inline constexpr ErrorCode kWriteFault = 29;
inline constexpr ErrorCode kReadFault = 30;
inline constexpr ErrorCode kGenFailure = 31;
inline constexpr ErrorCode kSharingViolation = 32;
inline constexpr ErrorCode kLockViolation = 33;
inline constexpr ErrorCode kHandleEof = 38;
inline constexpr ErrorCode kNotSupported = 50;
inline constexpr ErrorCode kBadNetPath = 53;
inline constexpr ErrorCode kBadNetName = 67;
inline constexpr ErrorCode kFileExists = 80;
inline constexpr ErrorCode kInvalidParameter = 87;
inline constexpr ErrorCode kDiskFull = 112;
inline constexpr ErrorCode kInsufficientBuffer = 122;
inline constexpr ErrorCode kInvalidName = 123;
inline constexpr ErrorCode kModNotFound = 126;
inline constexpr ErrorCode kProcNotFound = 127;
inline constexpr ErrorCode kDirNotEmpty = 145;
inline constexpr ErrorCode kBusy = 170;
inline constexpr ErrorCode kBadExeFormat = 193;
inline constexpr ErrorCode kAlreadyExists = 183;
inline constexpr ErrorCode kFilenameExcedRange = 206;
inline constexpr ErrorCode kMoreData = 234;
inline constexpr ErrorCode kNoMoreItems = 259;
inline constexpr ErrorCode kDirectory = 267;
inline constexpr ErrorCode kNoUnicodeTranslation = 1113;
inline constexpr ErrorCode kKeyDeleted = 1018;
inline constexpr ErrorCode kBadPathname = 161;
inline constexpr ErrorCode kUserMappedFile = 1224;
inline constexpr ErrorCode kRegistryCorrupt = 1015;
inline constexpr ErrorCode kRegistryIoFailed = 1016;
inline constexpr ErrorCode kBadDatabase = 1017;  // we use ERROR_BADDB for an unusable registry.db
} // namespace err

} // namespace zel::platform
