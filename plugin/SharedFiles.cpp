#include "plugin/SharedFiles.h"

#include "platform/Platform.h"
#include "support/CinReg.h"

namespace zel::plugin {
namespace {

constexpr std::uint32_t kAllAccess = platform::kKeyAllAccess;

} // namespace

std::uint32_t AddSharedUse(const std::wstring& path) {
  CinReg counts(kSharedDllsKey, kAllAccess, platform::kHkeyLocalMachine);
  std::uint32_t count = 0;
  // A missing value reads as 0: the first use. A count that is there but cannot be read is not 0:
  // written over with 1, it would forget the others who use the file, and their last uninstall
  // would never come while this one's would delete it under them.
  if (const platform::ErrorCode rc = counts.ReadDword(path, count);
      rc != platform::err::kSuccess && rc != platform::err::kFileNotFound)
    return 0;
  // A count at its maximum stays there rather than wrapping round to "unused".
  if (count != UINT32_MAX) ++count;
  return counts.WriteDword(path, count) == platform::err::kSuccess ? count : 0;
}

bool HasSharedUse(const std::wstring& path) {
  CinReg counts(kSharedDllsKey, platform::kKeyRead, platform::kHkeyLocalMachine);
  std::uint32_t count = 0;
  return counts.GetStatus() == platform::err::kSuccess &&
         counts.ReadDword(path, count) == platform::err::kSuccess;
}

bool IsUncountedFile(const std::wstring& path, platform::ErrorCode& lookError) {
  std::uint32_t attributes = 0;
  lookError = platform::Sys().getFileAttributes(path, attributes);
  if (lookError == platform::err::kFileNotFound || lookError == platform::err::kPathNotFound) {
    lookError = platform::err::kSuccess;
    return false;
  }
  if (lookError == platform::err::kSuccess && (attributes & platform::kAttrDirectory) != 0) return false;
  return !HasSharedUse(path);
}

SharedRelease ReleaseSharedUse(const std::wstring& path) {
  CinReg counts(kSharedDllsKey, kAllAccess, platform::kHkeyLocalMachine);
  std::uint32_t count = 0;
  if (counts.ReadDword(path, count) != platform::err::kSuccess) return SharedRelease::kUncounted;
  if (count <= 1) {
    (void)counts.DeleteValue(path); // a value left behind only keeps the file one uninstall longer
    return SharedRelease::kLastUse;
  }
  // A count that cannot be lowered still counts others: keeping a file is the smaller harm.
  (void)counts.WriteDword(path, count - 1);
  return SharedRelease::kStillUsed;
}

} // namespace zel::plugin
