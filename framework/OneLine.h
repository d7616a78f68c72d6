#pragma once
// Outside text (a vendor's directory name, an INI value, a command-line argument) written into a
// line-based file must stay on the line it was written to, or a vendor could add lines that look
// like the tool's own. OneLine writes every character that ends a line or moves the cursor in some
// reader as a visible escape:
//   LF "\n", CR "\r", tab "\t", other C0 and C1 controls and DEL "\xHH" (two upper-case hex
//   digits, so U+0085 NEXT LINE is "\x85"), U+2028 "\u2028", U+2029 "\u2029".
// Backslashes stay as they are, because paths are the most common text of such a line; so the
// escaped form cannot be turned back into the text in every case, and is not meant to be.
#include <string>
#include <string_view>

namespace zel::fw {

std::wstring OneLine(std::wstring_view text);

} // namespace zel::fw
