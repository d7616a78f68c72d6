#include "platform/IniFile.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace zel::platform {
namespace {

constexpr auto npos = std::wstring_view::npos;

// Space, tab and vertical tab surround names and values in the file.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v'; }

std::wstring_view TrimBlanks(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The caller's section and key names lose leading and trailing spaces only: a tab stays and then
// never matches.
std::wstring_view TrimSpaces(std::wstring_view s) {
  while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  return s;
}

std::wstring_view TrimTrailingSpaces(std::wstring_view s) {
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  return s;
}

// One outer pair of equal quotes goes; anything else stays as it is.
std::wstring_view StripQuotes(std::wstring_view s) {
  if (s.size() >= 2 && (s.front() == L'"' || s.front() == L'\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// A value read from the file keeps only its length modulo 65536, as the 16-bit length Windows
// copies it with does.
std::wstring_view WrapLength(std::wstring_view s) { return s.substr(0, s.size() % 65536); }

std::uint32_t FillString(std::wstring_view s, wchar_t* buffer, std::uint32_t size, ErrorCode& error) {
  if (size == 0) {
    error = err::kMoreData;
    return 0;
  }
  std::size_t n = s.size();
  if (n > size - 1) {
    n = size - 1;
    error = err::kMoreData;
  }
  std::copy_n(s.data(), n, buffer);
  buffer[n] = L'\0';
  return static_cast<std::uint32_t>(n);
}

// Strings each ending in NUL, then one more NUL. When they do not fit, the buffer holds what fits
// of them followed by two NULs and the result is size - 2 (never negative).
std::uint32_t FillList(const std::vector<std::wstring>& items, wchar_t* buffer, std::uint32_t size,
                       ErrorCode& error) {
  std::wstring all;
  for (const auto& item : items) {
    all += item;
    all += L'\0';
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[all.size()] = L'\0';
    if (all.empty() && size >= 2) buffer[1] = L'\0';
    return static_cast<std::uint32_t>(all.size());
  }
  error = err::kMoreData;
  if (size < 3) {
    std::fill_n(buffer, size, L'\0');
    return 0;
  }
  std::copy_n(all.begin(), size - 2, buffer);
  buffer[size - 2] = L'\0';
  buffer[size - 1] = L'\0';
  return size - 2;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

IniFile::IniFile(std::uint32_t codePage) : codePage_(codePage) {}

IniFile IniFile::Parse(std::string_view bytes, std::uint32_t codePage) {
  bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
               static_cast<unsigned char>(bytes[1]) == 0xFE;
  IniFile file(utf16 ? IniEncoding::kUtf16Le : IniEncoding::kAnsi, codePage);
  if (utf16) {
    file.prefix_.assign(bytes.substr(0, 2));
    bytes.remove_prefix(2);
  }
  file.lines_ = file.LinesFromBytes(bytes);
  return file;
}

std::vector<IniFile::Line> IniFile::LinesFromBytes(std::string_view body) const {
  const std::size_t unit = encoding_ == IniEncoding::kUtf16Le ? 2 : 1;
  auto at = [&](std::size_t i) -> std::uint32_t {
    std::uint32_t c = static_cast<unsigned char>(body[i]);
    if (unit == 2) c |= static_cast<std::uint32_t>(static_cast<unsigned char>(body[i + 1])) << 8;
    return c;
  };
  const std::size_t end = body.size() - body.size() % unit;
  std::vector<Line> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < end) {
    std::uint32_t c = at(i);
    if (c != '\r' && c != '\n') {
      i += unit;
      continue;
    }
    std::size_t breakEnd = i + unit;
    if (c == '\r' && breakEnd < end && at(breakEnd) == '\n') breakEnd += unit;
    lines.push_back(MakeLine(std::string(body.substr(start, i - start)),
                             std::string(body.substr(i, breakEnd - i))));
    start = i = breakEnd;
  }
  if (start < end) lines.push_back(MakeLine(std::string(body.substr(start, end - start)), {}));
  return lines;
}

std::wstring IniFile::Decode(std::string_view raw) const {
  if (encoding_ == IniEncoding::kUtf16Le)
    return text::FromUtf16Le(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  // Every ANSI code page Windows uses keeps ASCII as it is; most lines need no converter.
  if (IsAscii(raw)) return std::wstring(raw.begin(), raw.end());
  return codepage::ToWideOrAscii(codePage_, raw);
}

std::string IniFile::Encode(std::wstring_view text) const {
  if (encoding_ == IniEncoding::kUtf16Le) {
    auto bytes = text::ToUtf16Le(text);
    return std::string(bytes.begin(), bytes.end());
  }
  return codepage::FromWideOrAscii(codePage_, text);
}

std::string IniFile::LineBreak() const { return Encode(L"\r\n"); }

IniFile::Line IniFile::MakeLine(std::string raw, std::string eol) const {
  Line line;
  line.raw = std::move(raw);
  line.eol = std::move(eol);
  const std::wstring text = Decode(line.raw);
  std::wstring_view rest = text;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) {
    line.kind = Kind::kBlank;
  } else if (rest.front() == L'[') {
    // The name ends at the first ']' or, without one, at the end of the line; what follows the
    // ']' is ignored.
    std::wstring_view name = rest.substr(1);
    name = name.substr(0, name.find(L']'));
    line.kind = Kind::kSection;
    line.name = TrimBlanks(name);
  } else if (rest.front() == L';') {
    line.kind = Kind::kComment;
  } else if (auto eq = rest.find(L'='); eq != npos) {
    line.kind = Kind::kKey;
    line.name = TrimBlanks(rest.substr(0, eq));
    line.value = TrimBlanks(rest.substr(eq + 1));
  } else {
    line.kind = Kind::kText;
    line.value = TrimBlanks(rest);
  }
  return line;
}

std::string IniFile::Serialize() const {
  std::size_t size = prefix_.size();
  for (const auto& line : lines_) size += line.raw.size() + line.eol.size();
  std::string out;
  out.reserve(size);
  out += prefix_;
  for (const auto& line : lines_) {
    out += line.raw;
    out += line.eol;
  }
  return out;
}

// ------------------------------------------------------------------------------------------------
// Queries

std::size_t IniFile::FindSection(std::wstring_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && text::EqualsNoCase(lines_[i].name, name)) return i;
  return npos;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

std::size_t IniFile::FindKey(std::size_t header, std::wstring_view key) const {
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::kKey && text::EqualsNoCase(lines_[i].name, key)) return i;
  return npos;
}

std::uint32_t IniFile::GetString(const wchar_t* section, const wchar_t* key,
                                 const wchar_t* defaultValue, wchar_t* buffer, std::uint32_t size,
                                 ErrorCode& error) const {
  error = err::kSuccess;
  if (!buffer) {
    error = err::kInvalidParameter;
    return 0;
  }
  std::vector<std::wstring> names;
  if (!section) {
    for (const auto& line : lines_)
      if (line.kind == Kind::kSection) names.push_back(line.name);
    return FillList(names, buffer, size, error);
  }
  const std::size_t header = FindSection(TrimSpaces(section));
  if (!key) {
    if (header != npos)
      for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[i].kind == Kind::kKey) names.push_back(lines_[i].name);
    return FillList(names, buffer, size, error);
  }
  // Comment lines never come back, so a key that starts with ';' cannot be found.
  const std::wstring_view keyName = TrimSpaces(key);
  if (header != npos && !keyName.starts_with(L';')) {
    if (auto at = FindKey(header, keyName); at != npos)
      return FillString(WrapLength(StripQuotes(lines_[at].value)), buffer, size, error);
  }
  return FillString(TrimTrailingSpaces(defaultValue ? defaultValue : L""), buffer, size, error);
}

std::uint32_t IniFile::GetSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                  ErrorCode& error) const {
  error = err::kSuccess;
  if (!section || !buffer) {
    error = err::kInvalidParameter;
    return 0;
  }
  std::vector<std::wstring> entries;
  if (auto header = FindSection(TrimSpaces(section)); header != npos) {
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      const Line& line = lines_[i];
      if (line.kind == Kind::kKey) entries.push_back(line.name + L"=" + line.value);
      if (line.kind == Kind::kText) entries.push_back(line.value);
    }
  }
  return FillList(entries, buffer, size, error);
}

// ------------------------------------------------------------------------------------------------
// Edits

bool IniFile::Write(std::wstring_view section, const wchar_t* key, const wchar_t* value) {
  section = TrimSpaces(section);
  if (!key) return DeleteSection(section);
  if (!value) return DeleteKey(section, TrimSpaces(key));
  SetKey(section, TrimSpaces(key), value);
  return true;
}

bool IniFile::DeleteSection(std::wstring_view section) {
  const std::size_t header = FindSection(section);
  if (header == npos) return false;
  // The header and the section's entries go; its comments and blank lines stay where they are.
  const std::size_t end = SectionEnd(header);
  auto first = lines_.begin() + static_cast<std::ptrdiff_t>(header);
  auto last = lines_.begin() + static_cast<std::ptrdiff_t>(end);
  auto kept = std::remove_if(first, last, [](const Line& line) {
    return line.kind == Kind::kSection || line.kind == Kind::kKey || line.kind == Kind::kText;
  });
  lines_.erase(kept, last);
  return true;
}

bool IniFile::DeleteKey(std::wstring_view section, std::wstring_view key) {
  const std::size_t header = FindSection(section);
  if (header == npos || key.starts_with(L';')) return false;
  const std::size_t at = FindKey(header, key);
  if (at == npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

void IniFile::SetKey(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  const std::wstring entry = std::wstring(key) + L"=" + std::wstring(value) + L"\r\n";
  const std::size_t header = FindSection(section);
  if (header == npos) {
    InsertText(lines_.size(), L"[" + std::wstring(section) + L"]\r\n" + entry);
    return;
  }
  // A key that starts with ';' is written as a comment and so never replaces a line.
  if (!key.starts_with(L';')) {
    if (auto at = FindKey(header, key); at != npos) {
      Line old = std::move(lines_[at]);
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
      std::string bytes = Encode(old.name + L"=" + std::wstring(value));
      bytes += old.eol.empty() ? LineBreak() : old.eol;
      auto replacement = LinesFromBytes(bytes);
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(),
                    replacement.end());
      return;
    }
  }
  // New keys go right after the section's last key line, or right after its header.
  std::size_t at = header + 1;
  for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::kKey) at = i + 1;
  InsertText(at, entry);
}

void IniFile::InsertText(std::size_t at, std::wstring_view text) {
  at = EnsureBreakBefore(at);
  auto lines = LinesFromBytes(Encode(text));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
}

// Text inserted after the last line of a file that does not end with a line break starts on a line
// of its own; a file holding only its byte-order mark counts as such a file. Returns where the
// text goes now.
std::size_t IniFile::EnsureBreakBefore(std::size_t at) {
  if (at > 0 && lines_[at - 1].eol.empty()) {
    lines_[at - 1].eol = LineBreak();
  } else if (at == 0 && lines_.empty() && !prefix_.empty()) {
    lines_.push_back(MakeLine({}, LineBreak()));
    return 1;
  }
  return at;
}

} // namespace zel::platform
