#pragma once
// The answers of a headless run: a UTF-8 text file of lines "<kind> <rest>", read once at start.
// Blank lines and lines starting with "#" are skipped. Each kind ("messagebox", "signon", later the
// wizard's kinds) is answered from its own lines in file order; a line is used at most once.
#include <cstddef>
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

  // The most a response file may hold: a run needs a few lines, and the reader holds all of it.
  static constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;

  // Reads a host file; false with a reason in `error` when it is no regular file (a directory, a
  // pipe or a device, which would block or never end), is larger than kMaxBytes or cannot be read.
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
