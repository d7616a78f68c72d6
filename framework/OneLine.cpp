#include "framework/OneLine.h"

namespace zel::fw {
namespace {

bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendHex(std::wstring& out, unsigned value, int digits) {
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

} // namespace

std::wstring OneLine(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'\n') out += L"\\n";
    else if (c == L'\r') out += L"\\r";
    else if (c == L'\t') out += L"\\t";
    else if (IsControl(c)) {
      out += L"\\x";
      AppendHex(out, static_cast<unsigned>(c), 2);
    } else if (c == 0x2028 || c == 0x2029) {
      out += L"\\u";
      AppendHex(out, static_cast<unsigned>(c), 4);
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace zel::fw
