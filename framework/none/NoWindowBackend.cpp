// A build without a window back end (the Windows build until its own exists): the process has no
// window system to show anything on, so a window that is needed while no response file answers it
// is refused, as on a machine without a display.
#include "framework/Backend.h"

namespace zel::fw::detail {

bool WindowSystemAvailable() { return false; }
const wchar_t* WindowSystemNeeded() { return L"a build with a window back end"; }

std::unique_ptr<BackendImpl> MakeWindowBackend() { return MakeNoBackend(); }

} // namespace zel::fw::detail
