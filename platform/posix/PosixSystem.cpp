// Code page and clock of the POSIX back end.
#include <ctime>
#include <vector>

#include "platform/Text.h"
#include "platform/posix/IconvCodePage.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/RegistryStore.h"

namespace zel::platform::posix {
namespace {

constexpr std::uint32_t kDefaultAnsiCodePage = 1252;
constexpr const wchar_t* kCodePageKey = L"System\\CurrentControlSet\\Control\\Nls\\CodePage";

// "1252" (REG_SZ, as Windows keeps it) or a REG_DWORD; 0 when the data is neither.
std::uint32_t CodePageFromValue(std::uint32_t type, const std::vector<std::uint8_t>& data) {
  if (type == kRegDword && data.size() >= 4)
    return data[0] | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  if (type == kRegSz || type == kRegExpandSz) {
    int n = text::ToInt(text::FromUtf16Le(data.data(), data.size()));
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
  }
  return 0;
}

} // namespace

// Asked for every file name checked and every log line written, so the value is kept while the
// registry stays unchanged; a code page changed by anyone (a test, the machine builder) takes
// effect at once.
std::uint32_t PosixPlatform::ansiCodePage() {
  std::lock_guard<std::mutex> lock(codePageMutex_);
  const RegistryDb::Stamp stamp = registry().ChangeStamp();
  if (codePage_ != 0 && stamp == codePageStamp_) return codePage_;
  codePage_ = ReadAnsiCodePage();
  codePageStamp_ = stamp;
  return codePage_;
}

std::uint32_t PosixPlatform::ReadAnsiCodePage() {
  RegKey key = 0;
  if (regOpenKey(kHkeyLocalMachine, kCodePageKey, kKeyQueryValue, key) != err::kSuccess)
    return kDefaultAnsiCodePage;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ErrorCode rc = regQueryValue(key, L"ACP", type, data);
  (void)regCloseKey(key); // fails only for a key that is not open
  std::uint32_t cp = rc == err::kSuccess ? CodePageFromValue(type, data) : 0;
  return cp != 0 && isValidCodePage(cp) ? cp : kDefaultAnsiCodePage;
}

bool PosixPlatform::isValidCodePage(std::uint32_t codePage) { return IconvKnows(codePage); }

ErrorCode PosixPlatform::wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                             std::string& bytes, bool* usedDefault) {
  return IconvFromWide(codePage, text, bytes, usedDefault);
}

ErrorCode PosixPlatform::multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                             std::wstring& text) {
  return IconvToWide(codePage, bytes, text);
}

LocalTime PosixPlatform::localTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalTime t;
  t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  t.day = static_cast<std::uint16_t>(tm.tm_mday);
  t.hour = static_cast<std::uint16_t>(tm.tm_hour);
  t.minute = static_cast<std::uint16_t>(tm.tm_min);
  t.second = static_cast<std::uint16_t>(tm.tm_sec);
  return t;
}

} // namespace zel::platform::posix
