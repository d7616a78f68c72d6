// Code page, case mapping, clock and wiping of secrets in the Windows back end: GetACP,
// IsValidCodePage, WideCharToMultiByte, MultiByteToWideChar, GetLocalTime, the system's upper-case
// table and SecureZeroMemory.
#include <climits>

#include "platform/Secret.h"
#include "platform/Text.h"
#include "platform/win32/Win32Calls.h"
#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

// UTF-7 and UTF-8 refuse a default character and the flag that reports its use.
bool TakesDefaultChar(std::uint32_t codePage) { return codePage != CP_UTF7 && codePage != CP_UTF8; }

} // namespace

std::uint32_t Win32Platform::ansiCodePage() { return ::GetACP(); }

bool Win32Platform::isValidCodePage(std::uint32_t codePage) { return ::IsValidCodePage(codePage) != FALSE; }

ErrorCode Win32Platform::wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                             std::string& bytes, bool* usedDefault) {
  bytes.clear();
  if (usedDefault) *usedDefault = false;
  if (text.empty()) return isValidCodePage(codePage) ? err::kSuccess : err::kInvalidParameter;
  if (text.size() > INT_MAX) return err::kInvalidParameter;
  const int length = static_cast<int>(text.size());
  BOOL used = FALSE;
  const bool withDefault = TakesDefaultChar(codePage);
  const char* defaultChar = withDefault ? "?" : nullptr;
  BOOL* usedFlag = withDefault ? &used : nullptr;
  const int size = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, defaultChar, usedFlag);
  if (size == 0) return LastError();
  bytes.resize(static_cast<std::size_t>(size));
  if (::WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), size, defaultChar, usedFlag) ==
      0) {
    bytes.clear();
    return LastError();
  }
  if (usedDefault) *usedDefault = used != FALSE;
  return err::kSuccess;
}

ErrorCode Win32Platform::multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                             std::wstring& text) {
  text.clear();
  if (bytes.empty()) return isValidCodePage(codePage) ? err::kSuccess : err::kInvalidParameter;
  if (bytes.size() > INT_MAX) return err::kInvalidParameter;
  const int length = static_cast<int>(bytes.size());
  const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (size == 0) return LastError();
  text.resize(static_cast<std::size_t>(size));
  if (::MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), size) == 0) {
    text.clear();
    return LastError();
  }
  return err::kSuccess;
}

LocalTime Win32Platform::localTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  LocalTime t;
  t.year = now.wYear;
  t.month = now.wMonth;
  t.day = now.wDay;
  t.hour = now.wHour;
  t.minute = now.wMinute;
  t.second = now.wSecond;
  return t;
}

} // namespace zel::platform::win32

namespace zel::text {

// The system's own upper-case table, the one the file system and the registry compare names with
// (not the user's language).
wchar_t UpperChar(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
  wchar_t upper = c;
  return ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &c, 1, &upper, 1) == 1 ? upper : c;
}

} // namespace zel::text

namespace zel::platform {

void SecureZero(void* data, std::size_t size) {
  if (data != nullptr && size > 0) ::SecureZeroMemory(data, size);
}

} // namespace zel::platform
