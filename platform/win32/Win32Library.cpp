// Dynamic libraries of the Windows back end: LoadLibraryW, GetProcAddress and FreeLibrary. A
// library handle of the interface is the HMODULE itself.
#include "platform/win32/Win32Calls.h"
#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {

ErrorCode Win32Platform::loadLibrary(const std::wstring& path, LibraryHandle& library) {
  library = 0;
  // A library that cannot be found must not make Windows show a dialog to the user.
  const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Runs between the two SetErrorMode calls, so no dialog appears while Windows searches for the
  // file.
  HMODULE module = ::LoadLibraryW(path.c_str());
  // The error is read at once, while it is still the one LoadLibraryW left, before SetErrorMode
  // runs.
  const ErrorCode rc = module ? err::kSuccess : LastError();
  ::SetErrorMode(previous);
  // A failed load leaves module null, so library is 0 again, which getProcAddress and freeLibrary
  // ignore.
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

ErrorCode Win32Platform::loadResourceLibrary(const std::wstring& path, LibraryHandle& library) {
  library = 0;
  const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // LOAD_LIBRARY_AS_DATAFILE maps the file only for its resources, with no entry point run, for
  // use by loadString and findResource.
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const ErrorCode rc = module ? err::kSuccess : LastError();
  ::SetErrorMode(previous);
  library = reinterpret_cast<LibraryHandle>(module);
  return rc;
}

ErrorCode Win32Platform::loadString(LibraryHandle library, std::uint32_t id, std::wstring& text) {
  text.clear();
  if (library == 0) return err::kInvalidHandle;
  // With no buffer LoadStringW answers where the string lies in the loaded resource.
  const wchar_t* found = nullptr;
  ::SetLastError(0);
  // A buffer size of 0 makes LoadStringW store into found a read-only pointer to the string inside
  // the module and return its length, with no terminator.
  const int length =
      ::LoadStringW(reinterpret_cast<HINSTANCE>(library), id, reinterpret_cast<LPWSTR>(&found), 0);
  if (length <= 0 || found == nullptr) {
    const DWORD code = ::GetLastError();
    // A missing id that leaves no last error is reported as kResourceNameNotFound, not as success.
    return code != 0 ? static_cast<ErrorCode>(code) : err::kResourceNameNotFound;
  }
  // The characters are copied, so text stays valid after the library is freed.
  text.assign(found, static_cast<std::size_t>(length));
  return err::kSuccess;
}

ErrorCode Win32Platform::findResource(LibraryHandle library, std::uint32_t type, std::uint32_t id,
                                      std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (library == 0) return err::kInvalidHandle;
  HMODULE module = reinterpret_cast<HMODULE>(library);
  // MAKEINTRESOURCEW turns the numbers into resource pseudo-names, so only numeric types and ids
  // can be found.
  HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!resource) return LastError();
  HGLOBAL loaded = ::LoadResource(module, resource);
  const DWORD size = ::SizeofResource(module, resource);
  // LockResource is only called if LoadResource succeeded; a null from either step ends in
  // LastError.
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return LastError();
  const auto* first = static_cast<const std::uint8_t*>(data);
  // The bytes are copied out of the mapped module, so they outlive freeLibrary.
  bytes.assign(first, first + size);
  return err::kSuccess;
}

} // namespace zel::platform::win32
