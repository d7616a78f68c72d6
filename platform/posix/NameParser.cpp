/*
 * Turns Windows names into absolute, normalised paths, each with the full name to show, whether
 * every component is valid, and the cache key of the directory holding the last component. Parse
 * splits off the directory part and keeps its parse in a map keyed by the exact text, guarded by a
 * mutex, so that names in a directory already seen only need their last component checked. Text
 * that DirectoryPartEnd will not split, or a directory part that cannot be made absolute alone,
 * goes through ParseWhole, which reaches the same result the long way.
 */
#include "platform/posix/NameParser.h"

#include "platform/Text.h"
#include "platform/Wildcard.h"

namespace zel::platform::posix {
namespace {

// Builds the upper-cased key of the directory made of the first `count` components; "C:\Program
// Files\x" with count 1 gives "C:\PROGRAM FILES".
std::wstring DirectoryKey(const WinPath& path, std::size_t count) {
  std::wstring key{path.drive, L':'};
  for (std::size_t i = 0; i < count; ++i) key += L"\\" + text::ToUpper(path.components[i]);
  return key;
}

// Where the text's directory part ends (after its last separator), or npos when the last
// component must be parsed with the rest.
std::size_t DirectoryPartEnd(const std::wstring& text) {
  std::size_t slash = text.find_last_of(L"\\/");
  // No separator, or one at the very end, leaves no last component to split off.
  if (slash == std::wstring::npos || slash + 1 == text.size()) return std::wstring::npos;
  const std::wstring_view last = std::wstring_view(text).substr(slash + 1);
  if (last.find(L':') != std::wstring_view::npos) return std::wstring::npos;
  // A last component of only dots and blanks, such as "..." or " .", is stripped to nothing and so
  // changes the directory named; a mask is never stripped, so it may still be split.
  if (!wildcard::HasWildcard(last) && StripTrailingDotsAndBlanks(last).empty()) return std::wstring::npos;
  if (last == L"." || last == L"..") return std::wstring::npos;
  return slash + 1;
}

} // namespace

bool NameParser::ValidName(const std::wstring& name, bool isMask) const {
  return IsValidName(name, isMask) && text::Utf16Length(name) <= maxComponent_;
}

NameParser::Parsed NameParser::ParseWhole(const std::wstring& text) const {
  Parsed p;
  p.path = WinPath::Parse(text).MakeAbsolute(base_);
  if (p.path.kind == WinPath::Kind::kInvalid) return p;
  const std::size_t count = p.path.components.size();
  // Only a final component with no separator after it can be a mask.
  p.lastIsMask = count > 0 && !p.path.trailingSeparator && wildcard::HasWildcard(p.path.components.back());
  WinPath shown = p.path;
  if (count > 0 && !p.path.trailingSeparator && !p.lastIsMask)
    shown.components.back() = StripTrailingDotsAndBlanks(shown.components.back());
  p.fullPath = shown.ToString();
  // The loop stops at the first invalid component; only the last one may hold wildcards.
  for (std::size_t i = 0; i < count && p.namesValid; ++i)
    p.namesValid = ValidName(p.path.components[i], i + 1 == count && p.lastIsMask);
  if (p.path.kind == WinPath::Kind::kAbsolute && count >= 2) p.parentKey = DirectoryKey(p.path, count - 1);
  return p;
}

NameParser::Parsed NameParser::Parse(const std::wstring& text) const {
  const std::size_t end = DirectoryPartEnd(text);
  if (end == std::wstring::npos) return ParseWhole(text);
  const std::wstring part = text.substr(0, end);
  Directory dir;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = directories_.find(part);
    if (it != directories_.end()) dir = it->second;
  }
  // Every stored entry parsed to a valid path, so kInvalid here means the text was not in the map.
  if (dir.path.kind == WinPath::Kind::kInvalid) {
    dir.path = WinPath::Parse(part).MakeAbsolute(base_);
    if (dir.path.kind == WinPath::Kind::kInvalid) return ParseWhole(text);
    dir.shown = dir.path.ToString();
    if (dir.shown.empty() || dir.shown.back() != L'\\') dir.shown += L'\\';
    for (const std::wstring& name : dir.path.components)
      dir.namesValid = dir.namesValid && ValidName(name, false);
    if (dir.path.kind == WinPath::Kind::kAbsolute)
      dir.key = DirectoryKey(dir.path, dir.path.components.size());
    // The lock is not held while parsing; two threads missing on the same text store equal
    // entries, because base_ never changes.
    std::lock_guard<std::mutex> lock(mutex_);
    // The whole map is dropped at the limit rather than evicting entry by entry.
    if (directories_.size() >= kMaxDirectories) directories_.clear();
    directories_[part] = dir;
  }
  Parsed p;
  const std::wstring last = text.substr(end);
  p.lastIsMask = wildcard::HasWildcard(last);
  // For example, "C:\Temp\a.txt." splits into "C:\Temp\" and "a.txt.", giving fullPath
  // "C:\Temp\a.txt" and parentKey "C:\TEMP".
  p.fullPath = dir.shown + (p.lastIsMask ? last : StripTrailingDotsAndBlanks(last));
  p.namesValid = dir.namesValid && ValidName(last, p.lastIsMask);
  if (!dir.path.components.empty()) p.parentKey = dir.key;
  p.path = std::move(dir.path);
  p.path.components.push_back(last);
  // DirectoryPartEnd never splits text that ends with a separator, so the appended component has
  // none after it, whatever the cached directory part recorded.
  p.path.trailingSeparator = false;
  return p;
}

} // namespace zel::platform::posix
