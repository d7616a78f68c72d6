#include "tools/reg/RegText.h"

#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::reg {
namespace {

using regfile::Bytes;

using regfile::Hex;

std::wstring HexBytes(const Bytes& data) {
  std::wstring out;
  for (std::uint8_t b : data) out += Hex(b, 2, true);
  return out;
}

int DigitValue(wchar_t c, int base) {
  int v = c >= L'0' && c <= L'9'                     ? c - L'0'
          : (c | 0x20) >= L'a' && (c | 0x20) <= L'f' ? (c | 0x20) - L'a' + 10
                                                     : 99;
  return v < base ? v : -1;
}

// Decimal, or hex after 0x; nothing else may be in the text.
bool ParseNumber(const std::wstring& text, std::uint64_t max, std::uint64_t& value) {
  int base = 10;
  std::wstring digits = text;
  if (digits.size() > 2 && digits[0] == L'0' && (digits[1] | 0x20) == L'x') {
    base = 16;
    digits = digits.substr(2);
  }
  if (digits.empty()) return false;
  value = 0;
  for (wchar_t c : digits) {
    int d = DigitValue(c, base);
    if (d < 0 || value > (max - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
      return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  return true;
}

Bytes MultiStringData(const std::wstring& text, const std::wstring& separator) {
  std::wstring sep = separator.empty() ? L"\\0" : separator;
  std::wstring joined;
  std::size_t start = 0;
  while (!text.empty()) {
    std::size_t cut = text.find(sep, start);
    joined += text.substr(start, cut == std::wstring::npos ? std::wstring::npos : cut - start);
    joined += L'\0';
    if (cut == std::wstring::npos) break;
    start = cut + sep.size();
  }
  joined += L'\0';
  return text::ToUtf16Le(joined);
}

} // namespace

std::wstring TypeText(std::uint32_t type) {
  const wchar_t* name = regfile::TypeName(type);
  return name ? name : L"0x" + Hex(type);
}

std::wstring DataText(std::uint32_t type, const Bytes& data) {
  switch (type) {
  case platform::kRegSz:
  case platform::kRegExpandSz: return regfile::DataString(data);
  case platform::kRegMultiSz: {
    std::wstring out;
    for (const std::wstring& s : regfile::DataStrings(data)) out += (out.empty() ? L"" : L"\\0") + s;
    return out;
  }
  case platform::kRegDword:
    if (data.size() == 4) return L"0x" + Hex(regfile::DataNumber(data, 4));
    break;
  case platform::kRegQword:
    if (data.size() == 8) return L"0x" + Hex(regfile::DataNumber(data, 8));
    break;
  default: break;
  }
  return HexBytes(data);
}

std::wstring ShownName(const std::wstring& name) { return name.empty() ? L"(Default)" : name; }

std::wstring ValueLine(const std::wstring& name, std::uint32_t type, const Bytes& data) {
  return L"    " + ShownName(name) + L"    " + TypeText(type) + L"    " + DataText(type, data) + L"\n";
}

bool ParseType(const std::wstring& name, std::uint32_t& type) {
  for (std::uint32_t t :
       {platform::kRegSz, platform::kRegExpandSz, platform::kRegMultiSz, platform::kRegDword,
        platform::kRegQword, platform::kRegBinary, platform::kRegNone}) {
    if (text::EqualsNoCase(name, regfile::TypeName(t))) {
      type = t;
      return true;
    }
  }
  return false;
}

bool ParseData(std::uint32_t type, const std::wstring& text, const std::wstring& separator, Bytes& data,
               std::wstring& error) {
  std::uint64_t number = 0;
  switch (type) {
  case platform::kRegDword:
    if (!ParseNumber(text.empty() ? L"0" : text, 0xFFFFFFFFull, number)) break;
    data = regfile::DwordData(static_cast<std::uint32_t>(number));
    return true;
  case platform::kRegQword:
    if (!ParseNumber(text.empty() ? L"0" : text, ~0ull, number)) break;
    data = regfile::QwordData(number);
    return true;
  case platform::kRegBinary:
  case platform::kRegNone:
    if (text.size() % 2 != 0) break;
    data.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
      int hi = DigitValue(text[i], 16), lo = DigitValue(text[i + 1], 16);
      if (hi < 0 || lo < 0) {
        error = L"Invalid data for " + TypeText(type) + L": hex digits expected.";
        return false;
      }
      data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
  case platform::kRegMultiSz: data = MultiStringData(text, separator); return true;
  default: data = regfile::StringData(text); return true;
  }
  error = L"Invalid data for " + TypeText(type) + L": \"" + text + L"\".";
  return false;
}

} // namespace zel::reg
