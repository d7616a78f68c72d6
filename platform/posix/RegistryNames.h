#pragma once
// Registry name rules: splitting a subkey path into components and the comparison form of a name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace zel::platform::posix {

inline constexpr std::size_t kMaxKeyNameLength = 255;     // characters of one key component
inline constexpr std::size_t kMaxValueNameLength = 16383; // characters of a value name

// Splits "a\b\c" into its components. "" gives none (the key itself); one trailing backslash is
// tolerated. Errors: 161 a leading backslash or an empty component, 87 a component longer than
// 255 characters.
[[nodiscard]] ErrorCode SplitSubKey(const std::wstring& subKey, std::vector<std::wstring>& components);

// The form names are compared and sorted by: upper-cased, as UTF-16 big-endian bytes, so that a
// byte-wise comparison is the ordinal comparison of UTF-16 code units.
std::vector<std::uint8_t> NameKey(std::wstring_view name);

} // namespace zel::platform::posix
