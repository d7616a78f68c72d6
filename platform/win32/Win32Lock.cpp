// The machine-wide lock of the Windows back end: a named mutex in the global namespace, so that
// runs in every session of the machine see the same one. Windows hands a mutex whose owner ended
// without releasing it to the next waiter (WAIT_ABANDONED): a run that crashed never keeps the
// next one waiting. The handle is not inheritable, so programs the holder starts do not hold it.
#include "platform/win32/Win32Calls.h" // first: the Windows headers below build on it

#include <string>

#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

bool IsLockName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

} // namespace

ErrorCode Win32Platform::acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                            MachineLock& lock) {
  lock = 0;
  if (!IsLockName(name)) return err::kInvalidName;
  const std::wstring global = L"Global\\" + name;
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, global.c_str());
  if (mutex == nullptr) return LastError();
  const DWORD waited = ::WaitForSingleObject(mutex, milliseconds);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    lock = reinterpret_cast<MachineLock>(mutex);
    return err::kSuccess;
  }
  const ErrorCode error = waited == WAIT_TIMEOUT ? err::kWaitTimeout : LastError();
  ::CloseHandle(mutex);
  return error;
}

void Win32Platform::releaseMachineLock(MachineLock lock) {
  if (lock == 0) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(lock);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

} // namespace zel::platform::win32
