#include "plugin/SafeNames.h"

#include "platform/Platform.h"
#include "platform/WinPath.h"

namespace zel::plugin {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// C0 and C1 controls, DEL and the Unicode line and paragraph separators: each ends a line in some
// reader of the files a name is written to.
bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// The characters Windows refuses in any name besides separators, ':' and controls.
bool IsRefusedInNames(wchar_t c) {
  switch (c) {
  case L'*':
  case L'?':
  case L'"':
  case L'<':
  case L'>':
  case L'|': return true;
  default: return false;
  }
}

// A component made only of dots and blanks with at least two dots: Windows strips the trailing
// dots and blanks of a component and treats what is left of ".." as the parent.
bool Climbs(std::wstring_view component) {
  int dots = 0;
  for (wchar_t c : component) {
    if (c == L'.')
      ++dots;
    else if (c != L' ')
      return false;
  }
  return dots >= 2;
}

bool OnlyDotsAndBlanks(std::wstring_view component) {
  for (wchar_t c : component) {
    if (c != L'.' && c != L' ') return false;
  }
  return true;
}

// The profile reader trims blanks (a space here: tab and vertical tab are controls, refused anyway).
bool HasOuterBlank(std::wstring_view text) {
  return !text.empty() && (text.front() == L' ' || text.back() == L' ');
}

} // namespace

bool IsPlainDirectoryName(std::wstring_view name) {
  if (name.empty() || OnlyDotsAndBlanks(name)) return false;
  if (name.back() == L'.' || name.back() == L' ') return false;
  for (wchar_t c : name) {
    if (IsControl(c) || IsSeparator(c) || c == L':' || IsRefusedInNames(c)) return false;
  }
  return true;
}

bool IsContainedRelativePath(std::wstring_view path) {
  if (path.empty() || IsSeparator(path.front())) return false;
  if (path.find(L':') != std::wstring_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (Climbs(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool IsSectionName(std::wstring_view name) {
  if (name.empty() || name.front() == L'[' || HasOuterBlank(name)) return false;
  for (wchar_t c : name) {
    if (IsControl(c) || c == L']' || c == L';') return false;
  }
  return true;
}

bool IsListableValue(std::wstring_view value) {
  if (HasOuterBlank(value)) return false;
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
      value.back() == value.front()) {
    return false;
  }
  for (wchar_t c : value) {
    if (IsControl(c) || IsRefusedInNames(c)) return false;
  }
  return true;
}

std::wstring ThroughAnsiCodePage(std::wstring_view text, bool& usedDefault) {
  platform::Platform& sys = platform::Sys();
  const std::uint32_t codePage = sys.ansiCodePage();
  std::string bytes;
  std::wstring readBack;
  if (sys.wideCharToMultiByte(codePage, text, bytes, &usedDefault) != platform::err::kSuccess ||
      sys.multiByteToWideChar(codePage, bytes, readBack) != platform::err::kSuccess) {
    // What the catalogue would give back is unknown, so the text counts as one it cannot hold.
    usedDefault = true;
    return std::wstring(text);
  }
  return readBack;
}

bool AnsiHoldsExactly(std::wstring_view text) {
  bool usedDefault = false;
  return ThroughAnsiCodePage(text, usedDefault) == text && !usedDefault;
}

bool IsSafeIdentifier(std::wstring_view id) {
  return IsPlainDirectoryName(id) && IsSectionName(id) && AnsiHoldsExactly(id);
}

bool IsSafeLanguageName(std::wstring_view name) {
  return IsPlainDirectoryName(name) && name.find(L',') == std::wstring_view::npos && AnsiHoldsExactly(name);
}

EntryCheck CheckFileEntry(std::wstring_view entry) {
  bool usedDefault = false;
  const std::wstring readBack = ThroughAnsiCodePage(entry, usedDefault);
  if (!IsContainedRelativePath(entry) || !IsContainedRelativePath(readBack)) return EntryCheck::kLeadsOut;
  if (usedDefault || readBack != entry || !IsListableValue(entry)) return EntryCheck::kUnusable;
  return EntryCheck::kSafe;
}

std::wstring CanonicalEntry(std::wstring_view entry) {
  std::wstring canonical;
  std::size_t start = 0;
  while (start <= entry.size()) {
    std::size_t end = start;
    while (end < entry.size() && !platform::IsPathSeparator(entry[end])) ++end;
    const std::wstring component = platform::StripTrailingDotsAndBlanks(entry.substr(start, end - start));
    start = end + 1;
    if (component.empty()) continue; // ".", a doubled separator, or blanks and dots only
    if (!canonical.empty()) canonical += L'\\';
    canonical += component;
  }
  return canonical;
}

bool IsSafeEclipseDirName(std::wstring_view name) {
  if (!IsPlainDirectoryName(name) || CheckFileEntry(name) != EntryCheck::kSafe) return false;
  for (std::size_t at = name.find(L'~'); at != std::wstring_view::npos; at = name.find(L'~', at + 1)) {
    if (at + 1 < name.size() && name[at + 1] >= L'0' && name[at + 1] <= L'9') return false;
  }
  return true;
}

} // namespace zel::plugin
