#pragma once
// Text helpers shared by every layer. std::wstring is the tool's string; on Linux wchar_t holds a
// whole code point, on Windows a UTF-16 code unit, so UTF-16 forms (registry sizes, dependency.txt,
// UTF-16LE INI and .reg files) go through the conversions here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::text {

std::string ToUtf8(std::wstring_view s);
// Bytes that are no UTF-8 (stray or missing continuation bytes, overlong forms, values beyond
// U+10FFFF) become U+FFFD, one per byte.
std::wstring FromUtf8(std::string_view s);

// UTF-16 little-endian bytes without a byte-order mark; characters above U+FFFF become pairs.
std::vector<std::uint8_t> ToUtf16Le(std::wstring_view s);
// Reads whole code units; an odd last byte is ignored; unpaired surrogates are kept as they are.
std::wstring FromUtf16Le(const std::uint8_t* data, std::size_t size);
// Number of UTF-16 code units of s (what Windows counts as characters).
std::size_t Utf16Length(std::wstring_view s);

// Ordinal, locale-independent upper-casing of one character and of a string, as Windows compares
// names (registry, files, switches, INI sections). UpperChar is defined by the platform back end,
// which knows the host's case tables.
wchar_t UpperChar(wchar_t c);
std::wstring ToUpper(std::wstring_view s);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
// <0, 0, >0 comparing the upper-cased texts character by character.
int CompareNoCase(std::wstring_view a, std::wstring_view b);

// Position of needle in haystack without regard to case, or npos.
std::size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, std::size_t from = 0);

// _wtoi: optional blanks, optional sign, leading decimal digits; 0 when there are none.
int ToInt(std::wstring_view s);

// Outside text (a vendor's directory name, an INI value, a command-line argument) written into a
// line-based file must stay on the line it was written to, or a vendor could add lines that look
// like the tool's own. OneLine writes every character that ends a line or moves the cursor in some
// reader as a visible escape:
//   LF "\n", CR "\r", tab "\t", other C0 and C1 controls and DEL "\xHH" (two upper-case hex
//   digits, so U+0085 NEXT LINE is "\x85"), U+2028 "\u2028", U+2029 "\u2029".
// Backslashes stay as they are, because paths are the most common text of such a line; so the
// escaped form cannot be turned back into the text in every case, and is not meant to be.
std::wstring OneLine(std::wstring_view text);

// `text` with every occurrence of `from` (not empty) replaced by `to`, left to right; what is put in
// is never searched again.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to);

struct NoCaseLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return CompareNoCase(a, b) < 0; }
};

} // namespace zel::text
