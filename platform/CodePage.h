#pragma once
// Conversions between the tool's wide strings and the 8-bit text of a Windows code page
// (WideCharToMultiByte / MultiByteToWideChar), done with iconv.
#include <cstdint>
#include <string>
#include <string_view>

namespace zel::codepage {

inline constexpr std::uint32_t kDefaultAnsiCodePage = 1252;

// Characters the code page cannot hold become its default character "?"; `usedDefault` tells
// whether that happened. An unknown code page converts as 1252. U+0081, U+008D, U+008F, U+0090
// and U+009D become the 1252 bytes of the same value, the way ToWide reads them.
std::string FromWide(std::uint32_t codePage, std::wstring_view text, bool* usedDefault = nullptr);
// Bytes that do not form a character of the code page become U+FFFD, one per byte; the five bytes
// that 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same
// value, as on Windows.
std::wstring ToWide(std::uint32_t codePage, std::string_view bytes);
// True when iconv knows the code page.
bool IsSupported(std::uint32_t codePage);

} // namespace zel::codepage
