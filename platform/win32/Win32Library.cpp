// Dynamic libraries of the Windows back end: LoadLibraryW, GetProcAddress and FreeLibrary. A
// library handle of the interface is the HMODULE itself.
#include "platform/win32/Win32Calls.h"
#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {

ErrorCode Win32Platform::loadLibrary(const std::wstring& path, LibraryHandle& library) {
  library = 0;
  // A library that cannot be found must not make Windows show a dialog to the user.
  const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = ::LoadLibraryW(path.c_str());
  const ErrorCode rc = module ? err::kSuccess : LastError();
  ::SetErrorMode(previous);
  library = reinterpret_cast<LibraryHandle>(module);
  return rc;
}

void* Win32Platform::getProcAddress(LibraryHandle library, const char* name) {
  if (library == 0) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void Win32Platform::freeLibrary(LibraryHandle library) {
  if (library != 0) ::FreeLibrary(reinterpret_cast<HMODULE>(library));
}

} // namespace zel::platform::win32
