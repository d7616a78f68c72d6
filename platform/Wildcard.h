#pragma once
// The DOS wildcard rules of FindFirstFileW. A search mask is first rewritten into the file system's
// internal form, then matched against each name without regard to case.
//
// Internal mask elements besides ordinary characters and '*':
//   '<'  DOS_STAR: any run of characters up to the name's last dot; when it ends the mask it may
//        take that last dot too when the name ends with it (so "*." matches ".")
//   '>'  DOS_QM: one character, but nothing at a dot or at the end of the name; a run of them
//        stops as a whole at a dot, and takes the dot when the run ends the mask
//   '"'  DOS_DOT: a literal dot, or nothing once the name is exhausted
#include <string>
#include <string_view>

namespace zel::platform::wildcard {

// True when `name` holds '*', '?', '<' or '>'.
bool HasWildcard(std::wstring_view name);

// Rewrites a user mask ("*.", "????.*") into the internal form ("<", ">>>>\"*"): trailing dots and
// blanks go, a dot before '*' or '?' becomes '"', every '?' becomes '>', and when the mask ended
// with a dot its new last '*' becomes '<'.
std::wstring RewriteMask(std::wstring_view mask);

// Matches an internal mask against a whole name.
bool MatchInternal(std::wstring_view internalMask, std::wstring_view name);

// RewriteMask and MatchInternal together: does `name` match the user mask `mask`?
bool Matches(std::wstring_view mask, std::wstring_view name);

} // namespace zel::platform::wildcard
