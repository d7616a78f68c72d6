#pragma once
// Windows names made absolute against the current directory, with what resolving them needs of
// their text: the full name, whether every component is a valid name, and the name by which the
// directory holding the last component is cached. A program names file after file in one
// directory; the directory part is parsed once and kept by its exact text, and only the last
// component is looked at on each call. A last component that can change what comes before it
// (".", "..", nothing but dots and blanks) and a directory part that is no path of its own
// ("\\SERVER\" of "\\SERVER\SHARE") are parsed whole every time.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/WinPath.h"

namespace zel::platform::posix {

class NameParser {
public:
  struct Parsed {
    WinPath path;            // absolute and normalised; kInvalid when it cannot be made so
    std::wstring fullPath;   // path.ToString(), the last component without trailing dots and
                             // blanks unless it is a mask
    bool lastIsMask = false; // the last component holds a wildcard
    bool namesValid = true;  // every component is a valid name no longer than the limit
    std::wstring parentKey;  // "X:\DIR\SUB" (upper-cased) of the directory holding the last
                             // component of a drive path of two components or more, else ""
  };

  // `base` is the absolute current directory; `maxComponent` the longest valid component.
  NameParser(WinPath base, std::size_t maxComponent) : base_(std::move(base)), maxComponent_(maxComponent) {}

  Parsed Parse(const std::wstring& text) const;
  // The same, parsed whole every time: what Parse must give.
  Parsed ParseWhole(const std::wstring& text) const;

private:
  struct Directory {
    WinPath path;
    std::wstring shown; // path.ToString() ending with a separator
    bool namesValid = true;
    std::wstring key; // the parentKey of a name in it
  };
  // Programs name a bounded set of directories; the set starts over rather than grow without bound.
  static constexpr std::size_t kMaxDirectories = 4096;

  bool ValidName(const std::wstring& name, bool isMask) const;

  WinPath base_;
  std::size_t maxComponent_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::wstring, Directory> directories_;
};

} // namespace zel::platform::posix
