#include "plugin/SafeNames.h"

namespace zel::plugin {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A component made only of dots and blanks with at least two dots: Windows strips the trailing
// dots and blanks of a component and treats what is left of ".." as the parent.
bool Climbs(std::wstring_view component) {
  int dots = 0;
  for (wchar_t c : component) {
    if (c == L'.') ++dots;
    else if (c != L' ') return false;
  }
  return dots >= 2;
}

bool OnlyDotsAndBlanks(std::wstring_view component) {
  for (wchar_t c : component) {
    if (c != L'.' && c != L' ') return false;
  }
  return true;
}

} // namespace

bool IsPlainDirectoryName(std::wstring_view name) {
  if (name.empty() || OnlyDotsAndBlanks(name)) return false;
  if (name.back() == L'.' || name.back() == L' ') return false;
  for (wchar_t c : name) {
    if (c < 0x20 || IsSeparator(c)) return false;
    switch (c) {
    case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
      return false;
    default:
      break;
    }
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

} // namespace zel::plugin
