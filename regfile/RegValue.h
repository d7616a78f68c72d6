#pragma once
// Registry data as text: the UTF-16 forms of REG_SZ and REG_MULTI_SZ data and the type names.
#include <cstdint>
#include <string>
#include <vector>

namespace zel::regfile {

using Bytes = std::vector<std::uint8_t>;

// UTF-16LE text with its terminating NUL, as REG_SZ data is stored.
Bytes StringData(const std::wstring& text);
// The text of REG_SZ data up to its first NUL.
std::wstring DataString(const Bytes& data);
// The strings of REG_MULTI_SZ data (the empty string that ends the list is not one of them).
std::vector<std::wstring> DataStrings(const Bytes& data);
// True when `data` is exactly one string and its NUL: what a quoted string in a registry file
// turns back into.
bool IsPlainString(const Bytes& data);
// Little-endian numbers of REG_DWORD and REG_QWORD data.
Bytes DwordData(std::uint32_t value);
Bytes QwordData(std::uint64_t value);
std::uint64_t DataNumber(const Bytes& data, std::size_t size);

// `value` in hexadecimal digits, at least `width` of them (leading zeros).
std::wstring Hex(std::uint64_t value, int width = 1, bool upper = false);

// "REG_SZ", ... for the known types; nullptr for any other number.
const wchar_t* TypeName(std::uint32_t type);

} // namespace zel::regfile
