/*
 * Converts between registry data bytes and the strings and numbers they hold, little-endian
 * throughout, and formats type names and hex digits for printing.
 */
#include "regfile/RegValue.h"

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::regfile {

Bytes StringData(const std::wstring& text) {
  Bytes data = text::ToUtf16Le(text);
  data.push_back(0);
  data.push_back(0);
  return data;
}

std::wstring DataString(const Bytes& data) {
  std::wstring all = text::FromUtf16Le(data.data(), data.size());
  // Text without a NUL is returned whole.
  return all.substr(0, all.find(L'\0'));
}

std::vector<std::wstring> DataStrings(const Bytes& data) {
  std::wstring all = text::FromUtf16Le(data.data(), data.size());
  std::vector<std::wstring> strings;
  std::size_t start = 0;
  // Example: the UTF-16 of "a\0b\0\0" gives {"a", "b"}. A last string without its NUL is still
  // included.
  while (start < all.size()) {
    std::size_t end = all.find(L'\0', start);
    if (end == start) break; // the empty string ends the list
    strings.push_back(all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return strings;
}

bool IsPlainString(const Bytes& data) {
  // True only for even-length data whose sole 00 00 pair at an even offset is the last one. So "A"
  // as 41 00 00 00 passes, and so does a bare 00 00 (the empty string), while "a\0b\0" does not.
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  for (std::size_t i = 0; i + 2 < data.size(); i += 2)
    if (data[i] == 0 && data[i + 1] == 0) return false;
  return data[data.size() - 2] == 0 && data[data.size() - 1] == 0;
}

Bytes DwordData(std::uint32_t value) {
  Bytes data(4);
  // Example: 0x12345678 gives 78 56 34 12.
  for (int i = 0; i < 4; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return data;
}

Bytes QwordData(std::uint64_t value) {
  Bytes data(8);
  for (int i = 0; i < 8; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return data;
}

std::uint64_t DataNumber(const Bytes& data, std::size_t size) {
  std::uint64_t value = 0;
  // Reads at most `size` bytes, and fewer when `data` is shorter; the missing high bytes count as
  // zero.
  for (std::size_t i = 0; i < size && i < data.size(); ++i) value |= std::uint64_t{data[i]} << (8 * i);
  return value;
}

const wchar_t* TypeName(std::uint32_t type) {
  static const wchar_t* const kNames[] = {L"REG_NONE",
                                          L"REG_SZ",
                                          L"REG_EXPAND_SZ",
                                          L"REG_BINARY",
                                          L"REG_DWORD",
                                          L"REG_DWORD_BIG_ENDIAN",
                                          L"REG_LINK",
                                          L"REG_MULTI_SZ",
                                          L"REG_RESOURCE_LIST",
                                          L"REG_FULL_RESOURCE_DESCRIPTOR",
                                          L"REG_RESOURCE_REQUIREMENTS_LIST",
                                          L"REG_QWORD"};
  // Types past 11 (REG_QWORD) have no name and return nullptr.
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : nullptr;
}

std::wstring Hex(std::uint64_t value, int width, bool upper) {
  const wchar_t* digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring out;
  // The do loop always yields at least one digit, "0" for zero. Padding only widens, so Hex(0x1F,
  // 1) still gives two digits and Hex(5, 8) gives "00000005".
  do {
    out.insert(out.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), L'0');
  return out;
}

} // namespace zel::regfile
