#include "support/Format.h"

#include "platform/Text.h"

namespace zel::support {
namespace {

using format_detail::Conversion;

std::wstring Decimal(std::uint64_t magnitude) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return digits;
}

std::wstring Digits(std::uint64_t magnitude, unsigned base, bool upper) {
  if (base == 10) return Decimal(magnitude);
  const wchar_t* set = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring digits;
  do {
    digits.insert(digits.begin(), set[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  return digits;
}

void Pad(std::wstring& out, const std::wstring& body, const Conversion& c) {
  std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  std::size_t fill = body.size() < width ? width - body.size() : 0;
  if (c.left) {
    out += body;
    out.append(fill, L' ');
  } else {
    out.append(fill, L' ');
    out += body;
  }
}

void AppendText(std::wstring& out, const FormatArg& arg, const Conversion& c) {
  std::wstring_view text = arg.isNull() ? std::wstring_view(L"(null)") : arg.text();
  if (c.precision >= 0 && text.size() > static_cast<std::size_t>(c.precision))
    text = text.substr(0, static_cast<std::size_t>(c.precision));
  Pad(out, zel::text::OneLine(text), c);
}

// The argument as the C library reads it through a conversion of `bits` bits.
std::uint64_t CutToWidth(std::uint64_t value, int bits, bool isSigned) {
  if (bits >= 64) return value;
  std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  value &= mask;
  std::uint64_t signBit = std::uint64_t{1} << (bits - 1);
  if (isSigned && (value & signBit)) value |= ~mask;
  return value;
}

void AppendNumber(std::wstring& out, const FormatArg& arg, const Conversion& c) {
  bool isSigned = c.type == L'd' || c.type == L'i';
  std::uint64_t value = CutToWidth(arg.bits(), c.bits, isSigned);
  bool negative = isSigned && static_cast<std::int64_t>(value) < 0;
  std::uint64_t magnitude = negative ? ~value + 1 : value;
  unsigned base = c.type == L'x' || c.type == L'X' ? 16 : c.type == L'o' ? 8 : 10;

  std::wstring digits =
      (c.precision == 0 && magnitude == 0) ? std::wstring() : Digits(magnitude, base, c.type == L'X');
  if (c.precision > 0 && digits.size() < static_cast<std::size_t>(c.precision))
    digits.insert(0, static_cast<std::size_t>(c.precision) - digits.size(), L'0');
  if (c.alternate && base == 8 && (digits.empty() || digits[0] != L'0')) digits.insert(0, 1, L'0');

  std::wstring prefix;
  if (negative)
    prefix = L"-";
  else if (isSigned && c.plus)
    prefix = L"+";
  else if (isSigned && c.space)
    prefix = L" ";
  if (c.alternate && base == 16 && magnitude != 0) prefix += c.type == L'X' ? L"0X" : L"0x";

  std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  if (c.zero && !c.left && c.precision < 0 && prefix.size() + digits.size() < width)
    digits.insert(0, width - prefix.size() - digits.size(), L'0');
  Pad(out, prefix + digits, c);
}

std::wstring Describe(const FormatArg& arg) {
  switch (arg.kind()) {
  case ArgKind::kText:
    return L"string=" + (arg.isNull() ? std::wstring(L"(null)") : zel::text::OneLine(arg.text()));
  case ArgKind::kSigned: {
    std::int64_t v = static_cast<std::int64_t>(arg.bits());
    std::uint64_t magnitude = v < 0 ? ~arg.bits() + 1 : arg.bits();
    return L"int=" + std::wstring(v < 0 ? L"-" : L"") + Decimal(magnitude);
  }
  case ArgKind::kUnsigned: return L"uint=" + Decimal(arg.bits());
  case ArgKind::kNone: break;
  }
  return L"none";
}

} // namespace

std::wstring FormatPacked(std::wstring_view format, std::span<const FormatArg> args) {
  std::wstring out;
  out.reserve(format.size() + 16 * args.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      out += format[i];
      continue;
    }
    Conversion c = format_detail::ParseConversion(format, i);
    std::wstring_view spec = format.substr(i, c.end - i);
    i = c.end - 1;
    if (c.type == 0) {
      out += spec;
      continue;
    }
    if (c.type == L'%') {
      out += L'%';
      continue;
    }
    if (next == args.size()) {
      out += L"%!";
      out += c.type;
      out += L"(MISSING)";
      continue;
    }
    const FormatArg& arg = args[next++];
    bool wantsText = format_detail::WantsText(c.type);
    if (wantsText != (arg.kind() == ArgKind::kText)) {
      out += L"%!";
      out += c.type;
      out += L"(" + Describe(arg) + L")";
    } else if (wantsText) {
      AppendText(out, arg, c);
    } else {
      AppendNumber(out, arg, c);
    }
  }
  for (; next < args.size(); ++next) out += L"%!(EXTRA " + Describe(args[next]) + L")";
  return out;
}

} // namespace zel::support
