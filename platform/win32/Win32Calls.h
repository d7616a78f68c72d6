#pragma once
// The one way the Windows back end includes Windows and turns a failed call into an error code.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/Errors.h"

namespace zel::platform::win32 {

// GetLastError after a call that reported failure. A failed call that set no code still fails:
// ERROR_GEN_FAILURE stands in, so that no failure reads as success.
inline ErrorCode LastError() {
  const DWORD code = ::GetLastError();
  return code != 0 ? static_cast<ErrorCode>(code) : err::kGenFailure;
}

// The code of a call that answers with a BOOL and sets the last error.
inline ErrorCode Checked(BOOL ok) { return ok ? err::kSuccess : LastError(); }

} // namespace zel::platform::win32
