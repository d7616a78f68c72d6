#pragma once
// Windows path names taken apart as text: drive letters, UNC names, both separators, "." and "..".
// Nothing here touches a file system, so every rule can be tested on any host.
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

struct WinPath {
  enum class Kind {
    kInvalid,       // empty, "\\SERVER" without a share, "\\.\" device names, a bad "\\?\" form
    kAbsolute,      // X:\dir\name
    kDriveRelative, // X:dir\name, relative to the current directory when that is on drive X
    kRootRelative,  // \dir\name, from the root of the current drive or share
    kRelative,      // dir\name
    kUnc,           // \\SERVER\SHARE\dir\name
  };

  Kind kind = Kind::kInvalid;
  wchar_t drive = 0;                    // upper-case letter (kAbsolute, kDriveRelative)
  std::wstring server;                  // kUnc
  std::wstring share;                   // kUnc
  std::vector<std::wstring> components; // as written; empty pieces (doubled separators) dropped
  bool trailingSeparator = false;       // the text ended with '\' or '/' after a component

  // Splits `text`. A "\\?\X:\..." or "\\?\UNC\SERVER\SHARE\..." prefix is accepted and dropped.
  static WinPath Parse(std::wstring_view text);

  bool IsAbsolute() const { return kind == Kind::kAbsolute || kind == Kind::kUnc; }

  // The absolute, normalised form of this path, resolved against `base` (an absolute path, the
  // current directory) the way GetFullPathNameW does:
  //  - "." is dropped; ".." drops the component before it and stops at the drive or share root;
  //  - a component followed by a separator loses one trailing dot ("dir.\x" is "dir\x", while
  //    "dir..\x" keeps its dots and so names something that cannot exist);
  //  - the last component is kept as written, because a search mask gives its trailing dots a
  //    meaning; when it holds no wildcard and is nothing but dots and blanks it is dropped and the
  //    path ends with a separator instead.
  // A drive-relative path on another drive than `base` starts at that drive's root (the process
  // keeps one current directory, not one per drive). kInvalid when this or `base` cannot be made
  // absolute.
  WinPath MakeAbsolute(const WinPath& base) const;

  // "X:" or "\\SERVER\SHARE" (absolute paths only).
  std::wstring Root() const;
  // "X:\a\b", "\\SERVER\SHARE\a\b"; the root alone is "X:\" or "\\SERVER\SHARE\".
  std::wstring ToString() const;
};

// The name without its trailing dots and blanks, as Windows stores a final component
// ("name. ." -> "name").
std::wstring StripTrailingDotsAndBlanks(std::wstring_view name);

bool IsPathSeparator(wchar_t c);

// Whether `name` has no directory part: no separator and no drive colon.
bool IsBareName(std::wstring_view name);

// Whether `name` may be a file or directory name: no control characters and none of : " |;
// the wildcards * ? < > only when `allowWildcards` (a search mask). Length is not checked here.
bool IsValidName(std::wstring_view name, bool allowWildcards);

} // namespace zel::platform
