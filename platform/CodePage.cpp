#include "platform/CodePage.h"

#include "platform/Platform.h"

namespace zel::codepage {
namespace {

// The code pages these helpers serve keep ASCII as it is; text of ASCII alone needs no converter,
// and its answer is the same whether a conversion would have worked or not.
template <typename Text>
bool IsAscii(const Text& text) {
  for (auto c : text)
    if (static_cast<std::uint32_t>(c) >= 0x80) return false;
  return true;
}

} // namespace

std::wstring ToWideOrAscii(platform::Platform& converter, std::uint32_t codePage, std::string_view bytes,
                           platform::ErrorCode* error) {
  if (error) *error = platform::err::kSuccess;
  if (IsAscii(bytes)) return std::wstring(bytes.begin(), bytes.end());
  std::wstring text;
  const platform::ErrorCode rc = converter.multiByteToWideChar(codePage, bytes, text);
  if (error) *error = rc;
  if (rc == platform::err::kSuccess) return text;
  text.clear();
  for (char b : bytes) text += static_cast<unsigned char>(b) < 0x80 ? static_cast<wchar_t>(b) : L'\uFFFD';
  return text;
}

std::string FromWideOrAscii(platform::Platform& converter, std::uint32_t codePage, std::wstring_view text,
                            platform::ErrorCode* error) {
  if (error) *error = platform::err::kSuccess;
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  std::string bytes;
  const platform::ErrorCode rc = converter.wideCharToMultiByte(codePage, text, bytes);
  if (error) *error = rc;
  if (rc == platform::err::kSuccess) return bytes;
  bytes.clear();
  for (wchar_t c : text) bytes += static_cast<std::uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?';
  return bytes;
}

} // namespace zel::codepage
