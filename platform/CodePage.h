#pragma once
// Code-page conversion for callers that have no way to report a failure (a parser that returns
// text, a log line that must not be lost): Sys().multiByteToWideChar / wideCharToMultiByte, and
// when that fails, the ASCII characters alone, which every ANSI code page keeps as they are.
// Text of ASCII alone is copied without asking the platform. A caller that can report the failure
// calls the platform itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace zel::platform {
class Platform;
Platform& Sys();
} // namespace zel::platform

namespace zel::codepage {

// Bytes outside ASCII become U+FFFD each when the conversion fails; `error`, when given, receives
// the conversion's result. `converter` does the conversion: a back end hands in itself, so that
// reading its own files never reaches up for the process's platform.
std::wstring ToWideOrAscii(platform::Platform& converter, std::uint32_t codePage, std::string_view bytes,
                           platform::ErrorCode* error = nullptr);
// Characters outside ASCII become "?" each when the conversion fails.
std::string FromWideOrAscii(platform::Platform& converter, std::uint32_t codePage, std::wstring_view text,
                            platform::ErrorCode* error = nullptr);

// The same through the process's platform, Sys().
inline std::wstring ToWideOrAscii(std::uint32_t codePage, std::string_view bytes,
                                  platform::ErrorCode* error = nullptr) {
  return ToWideOrAscii(platform::Sys(), codePage, bytes, error);
}
inline std::string FromWideOrAscii(std::uint32_t codePage, std::wstring_view text,
                                   platform::ErrorCode* error = nullptr) {
  return FromWideOrAscii(platform::Sys(), codePage, text, error);
}

} // namespace zel::codepage
