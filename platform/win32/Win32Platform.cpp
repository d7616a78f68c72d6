#include "platform/win32/Win32Platform.h"

#include "platform/win32/Win32Calls.h"

namespace zel::platform::win32 {

Win32Platform::Win32Platform() = default;

Win32Platform::~Win32Platform() {
  // A transaction left open is dropped, as Windows does when its last handle goes.
  if (transaction_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(transaction_));
}

} // namespace zel::platform::win32

namespace zel::platform {

Platform& DefaultPlatform() {
  static auto* standard = new win32::Win32Platform();
  return *standard;
}

// The machine is the one Windows runs on.
std::wstring MachineProblem() { return {}; }

// Windows keeps the process's command line itself (GetCommandLineW).
void SetProcessArguments(int, char**) {}

} // namespace zel::platform
