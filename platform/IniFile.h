#pragma once
// One private-profile (INI) file as Windows reads and edits it: the bytes of the file become a list
// of lines that keep their original bytes, so that an edit rewrites only the lines it touches and
// everything else (comments, odd spacing, junk, line ends) stays byte for byte as it was.
//
// The engine knows no file system: the back end hands it bytes and writes back what Serialize()
// returns. Queries follow the W API buffer conventions (sizes in characters, NUL-separated lists
// ending in a double NUL); edits follow WritePrivateProfileStringW. docs/ini.md lists the rules.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace zel::platform {

enum class IniEncoding {
  kAnsi,    // bytes in the ANSI code page (also files that start with a UTF-8 or UTF-16BE mark)
  kUtf16Le, // the file starts with FF FE
};

class IniFile {
public:
  // An empty file that will be written in the ANSI code page `codePage` (a file a write creates).
  explicit IniFile(std::uint32_t codePage);
  // FF FE at the start means UTF-16LE; anything else is text in `codePage`.
  static IniFile Parse(std::string_view bytes, std::uint32_t codePage);

  IniEncoding Encoding() const { return encoding_; }
  std::uint32_t CodePage() const { return codePage_; }

  // GetPrivateProfileStringW on this content. A null `section` lists the section names, a null
  // `key` the key names of the section. Returns what the API returns; `error` receives what
  // GetLastError would say: 0, 234 when the result did not fit, 87 for a null buffer.
  std::uint32_t GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                          wchar_t* buffer, std::uint32_t size, ErrorCode& error) const;
  // GetPrivateProfileSectionW: "key=value" entries of the section. `error` as above; a null
  // section or buffer gives 87.
  std::uint32_t GetSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                           ErrorCode& error) const;

  // The edit of WritePrivateProfileStringW for a non-null section: a null `key` deletes the
  // section, a null `value` deletes the key, anything else sets it. Returns whether the content
  // changed (deleting what is not there changes nothing).
  bool Write(std::wstring_view section, const wchar_t* key, const wchar_t* value);

  // The file's bytes as they are to be written.
  std::string Serialize() const;

private:
  enum class Kind { kBlank, kSection, kComment, kKey, kText };
  struct Line {
    std::string raw;    // the line's bytes without its line break
    std::string eol;    // its line break as found: CR LF, LF, CR or nothing (last line)
    Kind kind = Kind::kBlank;
    std::wstring name;  // section: its name; key: the key; both trimmed
    std::wstring value; // key: the value, trimmed, quotes kept; text: the trimmed line
  };

  IniFile(IniEncoding encoding, std::uint32_t codePage) : encoding_(encoding), codePage_(codePage) {}

  // Splits bytes of this file's encoding at CR LF, LF and CR; an odd last byte of a UTF-16 file
  // is no character and is left out.
  std::vector<Line> LinesFromBytes(std::string_view body) const;
  Line MakeLine(std::string raw, std::string eol) const;
  std::wstring Decode(std::string_view raw) const;
  std::string Encode(std::wstring_view text) const;
  std::string LineBreak() const;

  // Index of the first header of `name` (already trimmed), or npos; its body runs to SectionEnd.
  std::size_t FindSection(std::wstring_view name) const;
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, std::wstring_view key) const;

  bool DeleteSection(std::wstring_view section);
  bool DeleteKey(std::wstring_view section, std::wstring_view key);
  void SetKey(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  void InsertText(std::size_t at, std::wstring_view text);
  std::size_t EnsureBreakBefore(std::size_t at);

  IniEncoding encoding_ = IniEncoding::kAnsi;
  std::uint32_t codePage_ = 0;
  std::string prefix_; // FF FE of a UTF-16 file
  std::vector<Line> lines_;
};

} // namespace zel::platform
