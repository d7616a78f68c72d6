#pragma once
// The text sources of a resource library, as the generator reads them (docs/framework.md):
//   strings.txt  lines "<id><TAB><text>"; "\n", "\t" and "\\" in the text stand for a line break,
//                a tab and a backslash.
//   dialogs.txt  a line "dialog <id> <width> <height> "<title>"" per dialog, followed by one line
//                per control: "<kind> <id or -> <x> <y> <width> <height> ["<text>"] [flags]".
// In both, blank lines and lines whose first non-blank character is "#" are skipped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::rescomp {

struct Control {
  std::uint32_t id = 0;
  std::uint32_t kind = 0;  // ZelControlKind
  std::uint32_t flags = 0; // ZelControlFlag bits
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::string text; // UTF-8
};

struct Dialog {
  std::uint32_t id = 0;
  std::int32_t width = 0, height = 0;
  std::string title;
  std::vector<Control> controls;
};

struct Resources {
  std::map<std::uint32_t, std::string> strings; // id → UTF-8 text
  std::map<std::uint32_t, Dialog> dialogs;
};

// Each parser adds what `text` (the content of the file `name`) holds; on the first error it
// returns false with "<name>:<line>: <reason>" in `error`.
bool ParseStrings(const std::string& name, const std::string& text, Resources& out, std::string& error);
bool ParseDialogs(const std::string& name, const std::string& text, Resources& out, std::string& error);

} // namespace zel::rescomp
