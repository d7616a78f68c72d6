#include "platform/WinPath.h"

#include "platform/Text.h"
#include "platform/Wildcard.h"

namespace zel::platform {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Splits at either separator; doubled separators give no empty component.
std::vector<std::wstring> SplitComponents(std::wstring_view text, bool& trailingSeparator) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsPathSeparator(text[i])) continue;
    if (i > start) out.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  trailingSeparator = !out.empty() && !text.empty() && IsPathSeparator(text.back());
  return out;
}

bool StartsWithPrefix(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    wchar_t a = text[i], b = prefix[i];
    if (IsPathSeparator(b) ? !IsPathSeparator(a) : text::UpperChar(a) != text::UpperChar(b)) return false;
  }
  return true;
}

WinPath ParseUnc(std::wstring_view rest) {
  WinPath p;
  bool trailing = false;
  std::vector<std::wstring> parts = SplitComponents(rest, trailing);
  if (parts.size() < 2) return p;
  p.kind = WinPath::Kind::kUnc;
  p.server = parts[0];
  p.share = parts[1];
  p.components.assign(parts.begin() + 2, parts.end());
  p.trailingSeparator = trailing && !p.components.empty();
  return p;
}

WinPath ParseDriveOrRelative(std::wstring_view text) {
  WinPath p;
  if (text.empty()) return p;
  std::wstring_view rest = text;
  if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == L':') {
    p.drive = text::UpperChar(text[0]);
    rest = text.substr(2);
    p.kind =
        !rest.empty() && IsPathSeparator(rest[0]) ? WinPath::Kind::kAbsolute : WinPath::Kind::kDriveRelative;
  } else {
    p.kind = IsPathSeparator(text[0]) ? WinPath::Kind::kRootRelative : WinPath::Kind::kRelative;
  }
  p.components = SplitComponents(rest, p.trailingSeparator);
  return p;
}

// Only a single trailing dot goes: "a." -> "a", "a.." stays.
std::wstring DropSingleTrailingDot(const std::wstring& name) {
  std::size_t n = name.size();
  if (n >= 2 && name[n - 1] == L'.' && name[n - 2] != L'.') return name.substr(0, n - 1);
  return name;
}

} // namespace

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsBareName(std::wstring_view name) { return name.find_first_of(L"\\/:") == std::wstring_view::npos; }

bool IsValidName(std::wstring_view name, bool allowWildcards) {
  for (wchar_t c : name) {
    if (c < 0x20 || c == L':' || c == L'"' || c == L'|') return false;
    if (!allowWildcards && (c == L'*' || c == L'?' || c == L'<' || c == L'>')) return false;
  }
  return true;
}

std::wstring StripTrailingDotsAndBlanks(std::wstring_view name) {
  std::size_t n = name.size();
  while (n > 0 && (name[n - 1] == L'.' || name[n - 1] == L' ')) --n;
  return std::wstring(name.substr(0, n));
}

WinPath WinPath::Parse(std::wstring_view text) {
  if (text.empty()) return {};
  if (StartsWithPrefix(text, L"\\\\?\\UNC\\")) return ParseUnc(text.substr(8));
  if (StartsWithPrefix(text, L"\\\\?\\")) {
    WinPath p = ParseDriveOrRelative(text.substr(4));
    return p.kind == Kind::kAbsolute ? p : WinPath{};
  }
  if (StartsWithPrefix(text, L"\\\\.\\")) return {};
  if (text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1]))
    return ParseUnc(text.substr(2));
  return ParseDriveOrRelative(text);
}

WinPath WinPath::MakeAbsolute(const WinPath& base) const {
  WinPath out;
  std::vector<std::wstring> raw;
  switch (kind) {
  case Kind::kInvalid: return {};
  case Kind::kAbsolute:
  case Kind::kUnc:
    out = *this;
    out.components.clear();
    break;
  case Kind::kDriveRelative:
    out.kind = Kind::kAbsolute;
    out.drive = drive;
    if (base.kind == Kind::kAbsolute && base.drive == drive) raw = base.components;
    break;
  case Kind::kRootRelative:
  case Kind::kRelative:
    if (!base.IsAbsolute()) return {};
    out = base;
    out.components.clear();
    if (kind == Kind::kRelative) raw = base.components;
    break;
  }
  raw.insert(raw.end(), components.begin(), components.end());

  const bool lastIsFinal = !trailingSeparator;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::wstring& c = raw[i];
    const bool isLast = i + 1 == raw.size();
    if (c == L".") continue;
    if (c == L"..") {
      if (!out.components.empty()) out.components.pop_back();
      continue;
    }
    if (isLast && lastIsFinal) {
      out.components.push_back(c);
    } else {
      out.components.push_back(DropSingleTrailingDot(c));
    }
  }
  // "." or ".." at the end name a directory, which the result expresses without a separator.
  out.trailingSeparator = trailingSeparator;
  if (lastIsFinal && !raw.empty() && (raw.back() == L"." || raw.back() == L".."))
    out.trailingSeparator = false;
  // What ends up last is the final name even when "." or ".." put it there ("C:\...\x\.."): one of
  // nothing but dots and blanks would name the directory that holds it.
  if (lastIsFinal && !out.components.empty()) {
    const std::wstring& last = out.components.back();
    if (!wildcard::HasWildcard(last) && StripTrailingDotsAndBlanks(last).empty()) {
      out.components.pop_back();
      out.trailingSeparator = true;
    }
  }
  if (out.components.empty()) out.trailingSeparator = false;
  return out;
}

std::wstring WinPath::Root() const {
  if (kind == Kind::kUnc) return L"\\\\" + server + L"\\" + share;
  if (kind == Kind::kAbsolute || kind == Kind::kDriveRelative) return std::wstring{drive, L':'};
  return {};
}

std::wstring WinPath::ToString() const {
  std::wstring s = Root();
  if (components.empty()) return s + L"\\";
  for (const std::wstring& c : components) s += L"\\" + c;
  return s;
}

} // namespace zel::platform
