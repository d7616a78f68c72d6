// The machine-wide lock of the POSIX back end: an exclusive flock on <machine root>/<name>.lock.
// The kernel lets go of it when the descriptor closes, and that happens when the process ends
// however it ends, so a run that crashed never keeps the next one waiting. The descriptor is
// close-on-exec: a program the holder starts (and that may outlive it) does not hold the lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Text.h"
#include "platform/posix/ErrnoMap.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::platform::posix {
namespace {

// A Windows mutex name may hold anything but a backslash; the file name must stay one name in
// the machine root.
bool IsLockName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

// One try; true when the lock is ours, false when another holds it (`error` 0) or on an error.
bool TryLock(int fd, ErrorCode& error) {
  error = err::kSuccess;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) error = LastHostError();
    return false;
  }
  return true;
}

[[nodiscard]] ErrorCode WaitForLock(int fd, std::uint32_t milliseconds) {
  if (milliseconds == kInfinite) {
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return LastHostError();
    }
    return err::kSuccess;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    ErrorCode error = err::kSuccess;
    if (TryLock(fd, error)) return err::kSuccess;
    if (error != err::kSuccess) return error;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return err::kWaitTimeout;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

} // namespace

ErrorCode PosixPlatform::acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                            MachineLock& lock) {
  lock = 0;
  if (!IsLockName(name)) return err::kInvalidName;
  const std::string path = root().HostRoot() + "/" + text::ToUtf8(name) + ".lock";
  // Read-only is enough for flock, and opens an existing lock file on a read-only disk too.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return LastHostError();
  if (const ErrorCode e = WaitForLock(fd, milliseconds); e != err::kSuccess) {
    ::close(fd);
    return e;
  }
  lock = static_cast<MachineLock>(fd) + 1; // 0 stays "not held"
  return err::kSuccess;
}

void PosixPlatform::releaseMachineLock(MachineLock lock) {
  if (lock != 0) ::close(static_cast<int>(lock - 1)); // closing the descriptor lets go of the flock
}

} // namespace zel::platform::posix
