#pragma once
// The answers of a headless run: a UTF-8 text file of lines "<kind> <rest>", read once at start.
// Blank lines and lines starting with "#" are skipped. Each kind ("messagebox", "signon", later the
// wizard's kinds) is answered from its own lines in file order; a line is used at most once.
#include <string>
#include <string_view>
#include <vector>

namespace zel::fw::headless {

class ResponseFile {
public:
  struct Entry {
    int line = 0;      // 1-based line number in the file
    std::wstring kind; // lower-cased first word
    std::wstring rest; // the remainder of the line, trimmed
    std::wstring text; // the whole line, trimmed (for reports; a signon password is masked)
    bool used = false;
  };

  // Reads a host file; false with a reason in `error` when it cannot be read.
  bool Load(const std::string& hostPath, std::wstring& error);
  void Parse(std::string_view utf8);

  // The first unused entry of `kind` (lower case), or null.
  Entry* NextOf(std::wstring_view kind);
  std::vector<const Entry*> Unused() const;

private:
  std::vector<Entry> entries_;
};

// Splits `text` at its first run of blanks: the word before and the trimmed remainder.
void SplitFirstWord(std::wstring_view text, std::wstring& word, std::wstring& rest);

} // namespace zel::fw::headless
