// Private-profile (INI) files of the Windows back end: GetPrivateProfileStringW,
// GetPrivateProfileSectionW and WritePrivateProfileStringW, with the last error they leave.
#include "platform/win32/Win32Calls.h"
#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

// Runs `call` with the last error cleared first, so that a call that sets none reports 0.
template <typename Call>
auto WithLastError(ErrorCode* lastError, Call call) {
  ::SetLastError(0);
  auto result = call();
  if (lastError) *lastError = ::GetLastError();
  return result;
}

} // namespace

std::uint32_t Win32Platform::getProfileString(const wchar_t* section, const wchar_t* key,
                                              const wchar_t* defaultValue, wchar_t* buffer,
                                              std::uint32_t size, const std::wstring& file,
                                              ErrorCode* lastError) {
  return WithLastError(lastError, [&] {
    return ::GetPrivateProfileStringW(section, key, defaultValue, buffer, size, file.c_str());
  });
}

std::uint32_t Win32Platform::getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                               const std::wstring& file, ErrorCode* lastError) {
  return WithLastError(lastError,
                       [&] { return ::GetPrivateProfileSectionW(section, buffer, size, file.c_str()); });
}

bool Win32Platform::writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                       const std::wstring& file, ErrorCode* lastError) {
  return WithLastError(
      lastError, [&] { return ::WritePrivateProfileStringW(section, key, value, file.c_str()) != FALSE; });
}

} // namespace zel::platform::win32
