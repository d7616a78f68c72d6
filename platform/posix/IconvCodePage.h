#pragma once
// Code-page conversion of the POSIX back end, done with iconv: the work behind
// PosixPlatform::wideCharToMultiByte / multiByteToWideChar (their contract is in Platform.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace zel::platform::posix {

// True when iconv has a converter for the code page.
bool IconvKnows(std::uint32_t codePage);
// Errors: 87 a code page iconv does not know, 4/8 no converter could be made.
ErrorCode IconvFromWide(std::uint32_t codePage, std::wstring_view text, std::string& bytes,
                        bool* usedDefault);
ErrorCode IconvToWide(std::uint32_t codePage, std::string_view bytes, std::wstring& text);

} // namespace zel::platform::posix
