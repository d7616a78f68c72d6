#pragma once
// printf-style expansion of the log's messages, checked against the argument types.
//
// Messages are format strings in the printf dialect of the Windows C library: "%s" takes a wide
// string; "%d" and "%i" a signed, "%u", "%x", "%X" and "%o" an unsigned number; "%%" is a percent
// sign; flags (- + space # 0), a width and a precision work as in printf. Lengths follow the
// Windows data model: none and "l" are 32 bits, "ll" and "I64" 64, "h" 16, "hh" 8. The argument is
// cut to that width as the C library would read it, so a DWORD of 0xFFFFFFFF with "%d" shows -1.
//
// A text argument never breaks the line it is written into: its control characters and the
// Unicode line separators are written as escapes ("\n", "\r", "\t", "\xHH", "\u2028"; see
// text::OneLine in platform/Text.h), after a precision has cut it and before a width pads it. The
// format's own text is the developer's and is copied as it stands.
//
// A format written as a literal is checked when it is compiled: every conversion must meet an
// argument of its kind (a wide string for "%s", an integer, bool or enum for the numbers), the
// counts must agree, and an unknown conversion is refused. Passing anything other than a literal
// (a std::wstring, a path) does not compile, so outside text can never act as a format: write such
// text with L"%s".
//
// A format known only at run time (one forwarded by a trace hook) is wrapped in RuntimeFormat.
// Then a mismatch never reads an argument as the wrong type; the expansion shows a marker that the
// Windows C library would not write, in place of the conversion:
//   "%!d(string=abc)"  the argument is of the other kind (and is shown as it is)
//   "%!s(MISSING)"     no argument is left for the conversion
//   "%!(EXTRA int=5)"  appended once for every argument that no conversion used
// There an unknown conversion ("%q") or a "%" at the very end is copied as it stands and uses no
// argument.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Errors.h"

namespace zel::support {

enum class ArgKind : std::uint8_t { kNone, kText, kSigned, kUnsigned };

// The kind a C++ type is formatted as; kNone for types the formatter refuses.
template <class T>
constexpr ArgKind KindOf() {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_array_v<D>) {
    return std::is_same_v<std::remove_cv_t<std::remove_extent_t<D>>, wchar_t> ? ArgKind::kText
                                                                              : ArgKind::kNone;
  } else if constexpr (std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*> ||
                       std::is_same_v<D, std::wstring> || std::is_same_v<D, std::wstring_view>) {
    return ArgKind::kText;
  } else if constexpr (std::is_enum_v<D>) {
    return std::is_signed_v<std::underlying_type_t<D>> ? ArgKind::kSigned : ArgKind::kUnsigned;
  } else if constexpr (std::is_integral_v<D>) {
    return std::is_signed_v<D> ? ArgKind::kSigned : ArgKind::kUnsigned;
  } else if constexpr (std::is_same_v<D, platform::ErrorCode>) {
    return ArgKind::kUnsigned; // a DWORD, as the log has always shown it
  } else {
    return ArgKind::kNone;
  }
}

// One argument, type-erased. Text arguments are viewed, not copied: a FormatArg lives only for
// the call it is made for.
class FormatArg {
public:
  FormatArg() = default;
  template <class T>
  FormatArg(const T& value) { // NOLINT: implicit by design, built from each argument of a call
    constexpr ArgKind kind = KindOf<T>();
    static_assert(kind != ArgKind::kNone,
                  "a format argument must be a wide string, an integer, a bool or an enum");
    kind_ = kind;
    using D = std::remove_cvref_t<T>;
    if constexpr (kind == ArgKind::kText) {
      if constexpr (std::is_pointer_v<D>) {
        if (value)
          text_ = value;
        else
          isNull_ = true;
      } else {
        text_ = std::wstring_view(value);
      }
    } else if constexpr (std::is_enum_v<D>) {
      bits_ = static_cast<std::uint64_t>(static_cast<std::underlying_type_t<D>>(value));
    } else {
      bits_ = static_cast<std::uint64_t>(value);
    }
  }

  ArgKind kind() const { return kind_; }
  std::wstring_view text() const { return text_; }
  bool isNull() const { return isNull_; }      // a null wide-string pointer
  std::uint64_t bits() const { return bits_; } // the integer, sign-extended to 64 bits

private:
  ArgKind kind_ = ArgKind::kNone;
  bool isNull_ = false;
  std::wstring_view text_;
  std::uint64_t bits_ = 0;
};

// A format that exists only at run time; see the header comment for what a mismatch produces.
struct RuntimeFormat {
  explicit RuntimeFormat(const wchar_t* formatText) : text(formatText ? formatText : L"") {}
  const wchar_t* text;
};

// ---------------------------------------------------------------------------------------------
// Parsing of one conversion, shared by the compile-time check and the expansion.
namespace format_detail {

struct Conversion {
  std::size_t end = 0; // index just after the conversion
  wchar_t type = 0;    // 's', 'd', 'i', 'u', 'x', 'X', 'o', '%'; 0 for an unknown one
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = -1;     // -1: none
  int precision = -1; // -1: none
  int bits = 32;      // width of a number in bits
};

inline constexpr int kMaxWidth = 4096;

constexpr int ParseNumber(std::wstring_view f, std::size_t& i) {
  int n = 0;
  while (i < f.size() && f[i] >= L'0' && f[i] <= L'9') {
    n = n * 10 + (f[i] - L'0');
    if (n > kMaxWidth) n = kMaxWidth;
    ++i;
  }
  return n;
}

// `pos` is the index of a '%'. A '%' at the end yields type 0 and end == f.size().
constexpr Conversion ParseConversion(std::wstring_view f, std::size_t pos) {
  Conversion c;
  std::size_t i = pos + 1;
  for (; i < f.size(); ++i) {
    wchar_t ch = f[i];
    if (ch == L'-')
      c.left = true;
    else if (ch == L'+')
      c.plus = true;
    else if (ch == L' ')
      c.space = true;
    else if (ch == L'#')
      c.alternate = true;
    else if (ch == L'0')
      c.zero = true;
    else
      break;
  }
  if (i < f.size() && f[i] >= L'1' && f[i] <= L'9') c.width = ParseNumber(f, i);
  if (i < f.size() && f[i] == L'.') {
    ++i;
    c.precision = ParseNumber(f, i);
  }
  bool narrowText = false;
  if (f.substr(i, 3) == L"I64") {
    c.bits = 64;
    i += 3;
  } else if (f.substr(i, 3) == L"I32") {
    i += 3;
  } else if (f.substr(i, 2) == L"ll") {
    c.bits = 64;
    i += 2;
  } else if (f.substr(i, 2) == L"hh") {
    c.bits = 8;
    narrowText = true;
    i += 2;
  } else if (i < f.size() && (f[i] == L'l' || f[i] == L'w')) {
    ++i;
  } else if (i < f.size() && f[i] == L'h') {
    c.bits = 16;
    narrowText = true;
    ++i;
  }
  if (i >= f.size()) {
    c.end = f.size();
    return c;
  }
  wchar_t t = f[i];
  c.end = i + 1;
  bool number = t == L'd' || t == L'i' || t == L'u' || t == L'x' || t == L'X' || t == L'o';
  if (number || (t == L's' && !narrowText) || (t == L'%' && c.end == pos + 2)) c.type = t;
  return c;
}

constexpr bool WantsText(wchar_t type) { return type == L's'; }

// Called only when a literal format is wrong: they are not constexpr, so the compiler stops at
// the call and names the fault.
inline void Format_string_has_more_conversions_than_arguments() {}
inline void Format_string_has_fewer_conversions_than_arguments() {}
inline void Format_conversion_s_needs_a_wide_string_argument() {}
inline void Format_numeric_conversion_needs_an_integer_argument() {}
inline void Format_string_has_an_unknown_or_unfinished_conversion() {}

constexpr void Check(std::wstring_view f, const ArgKind* kinds, std::size_t count) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != L'%') continue;
    Conversion c = ParseConversion(f, i);
    if (c.type == 0) Format_string_has_an_unknown_or_unfinished_conversion();
    i = c.end - 1;
    if (c.type == L'%') continue;
    if (used == count) {
      Format_string_has_more_conversions_than_arguments();
      return;
    }
    ArgKind k = kinds[used++];
    if (WantsText(c.type) && k != ArgKind::kText) Format_conversion_s_needs_a_wide_string_argument();
    if (!WantsText(c.type) && k == ArgKind::kText) Format_numeric_conversion_needs_an_integer_argument();
  }
  if (used != count) Format_string_has_fewer_conversions_than_arguments();
}

} // namespace format_detail

// A format string checked against the argument types Args when the program is compiled.
template <class... Args>
class CheckedFormat {
public:
  template <std::size_t N>
  consteval CheckedFormat(const wchar_t (&text)[N]) : text_(text) { // NOLINT: implicit by design
    constexpr ArgKind kinds[] = {KindOf<Args>()..., ArgKind::kNone};
    format_detail::Check(std::wstring_view(text, N - 1), kinds, sizeof...(Args));
  }
  CheckedFormat(RuntimeFormat format) : text_(format.text) {} // NOLINT: implicit by design

  const wchar_t* get() const { return text_; }

private:
  const wchar_t* text_;
};

// The parameter type of every formatting function: Args are deduced from the other arguments only.
template <class... Args>
using FormatString = CheckedFormat<std::type_identity_t<Args>...>;

// Expands `format` with already packed arguments (forwarding from a variadic caller).
std::wstring FormatPacked(std::wstring_view format, std::span<const FormatArg> args);

template <class... Args>
std::wstring Format(FormatString<Args...> format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatPacked(format.get(), {});
  } else {
    const FormatArg packed[] = {FormatArg(args)...};
    return FormatPacked(format.get(), packed);
  }
}

} // namespace zel::support
