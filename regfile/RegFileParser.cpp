/*
 * Turns the bytes of a registry file into a list of RegFileItem in file order. ParseRegFile
 * decodes the bytes (UTF-16LE after an FF FE mark, otherwise the ANSI code page), splits them into
 * lines and reads the header. It then feeds each further line to a Parser, through Line for the
 * REGEDIT4 and version 5 layouts or through Win31Line for the one-line-per-key layout. Parser
 * keeps two pieces of state between lines: whether a usable [key] line came before, and a hex
 * value whose bytes continue on the following lines. End must be called after the last line so
 * that a value still being continued is emitted.
 */
#include "regfile/RegFileParser.h"

#include <string_view>

#include "platform/CodePage.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "regfile/RegRoots.h"
#include "regfile/RegValue.h"

namespace zel::regfile {
namespace {

using Kind = RegFileItem::Kind;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool IsHex(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Valid only for a character that IsHex accepted. OR-ing 0x20 folds 'A'-'F' onto 'a'-'f'.
unsigned HexValue(wchar_t c) {
  if (c <= L'9') return static_cast<unsigned>(c - L'0');
  return static_cast<unsigned>((c | 0x20) - L'a' + 10);
}

std::wstring_view SkipBlanks(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::wstring_view TrimEnd(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Nothing, or a comment, is all that may follow complete data.
bool EndsData(std::wstring_view rest) {
  rest = SkipBlanks(rest);
  return rest.empty() || rest.front() == L';';
}

// Up to `maxDigits` hex digits at the start of `s` (more make it fail). False when there are none
// or too many; `s` is left after the digits.
bool TakeHexNumber(std::wstring_view& s, std::size_t maxDigits, std::uint64_t& value) {
  // Every hex digit is consumed, even past maxDigits, so "123456789" with a limit of 8 fails
  // rather than leaving a digit behind. The overflow of a very long run does not matter, since the
  // call then returns false.
  std::size_t n = 0;
  value = 0;
  while (n < s.size() && IsHex(s[n])) value = value * 16 + HexValue(s[n++]);
  s.remove_prefix(n);
  return n > 0 && n <= maxDigits;
}

// The text between double quotes with the escapes \\ \" \n \r (any other \x stands for x; \0 is
// not allowed). `s` starts after the opening quote and is left after the closing one.
bool TakeQuoted(std::wstring_view& s, std::wstring& out) {
  // `s` is advanced only on success; on failure `out` may hold part of the text. A backslash as
  // the last character fails just as a missing closing quote does.
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (c == L'"') {
      s.remove_prefix(i + 1);
      return true;
    }
    if (c != L'\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
    case L'n': out += L'\n'; break;
    case L'r': out += L'\r'; break;
    case L'0': return false;
    default: out += s[i]; break;
    }
  }
  return false;
}

enum class HexList { kComplete, kContinued, kInvalid };

// Comma-separated bytes of one or two hex digits. Blanks may follow a comma but not precede one;
// a comment may end the list; "\" in place of the next byte continues the list on the next line.
HexList TakeHexList(std::wstring_view s, std::vector<std::uint8_t>& out) {
  // Examples: "01,2, ff" gives three bytes, and a trailing comma as in "01,02," is accepted. "01
  // ,02" is invalid because a blank comes before the comma, and "001" is invalid because a byte
  // has at most two digits. "01,\" continues, and a "\" right after "hex:" continues with no bytes
  // yet.
  s = SkipBlanks(s);
  while (true) {
    if (EndsData(s)) return HexList::kComplete;
    if (s.front() == L'\\') return EndsData(s.substr(1)) ? HexList::kContinued : HexList::kInvalid;
    std::uint64_t byte = 0;
    if (!TakeHexNumber(s, 2, byte)) return HexList::kInvalid;
    out.push_back(static_cast<std::uint8_t>(byte));
    if (s.empty() || s.front() == L';') return HexList::kComplete;
    if (s.front() == L',') {
      s = SkipBlanks(s.substr(1));
      continue;
    }
    // Text after the last byte is accepted only when blanks separate it and it is a comment or
    // nothing.
    return IsBlank(s.front()) && EndsData(s) ? HexList::kComplete : HexList::kInvalid;
  }
}

// CR, LF and CR LF each end a line, so "a\r\r\nb" gives "a", "", "b", and a final line break adds
// no empty line. The views point into `text`, which must outlive the result.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Only leading blanks are skipped, and the comparison is exact and case-sensitive. So "REGEDIT4 "
// with a trailing blank, or "REGEDIT5", becomes kUnsupportedVersion, while "regedit4" is
// kNotRegistryFile.
RegFileFormat HeaderFormat(std::wstring_view line) {
  line = SkipBlanks(line);
  if (line == L"Windows Registry Editor Version 5.00") return RegFileFormat::kVersion5;
  if (line == L"REGEDIT4") return RegFileFormat::kRegedit4;
  if (line == L"REGEDIT") return RegFileFormat::kWin31;
  if (line.substr(0, 7) == L"REGEDIT") return RegFileFormat::kUnsupportedVersion;
  return RegFileFormat::kNotRegistryFile;
}

class Parser {
public:
  Parser(bool unicode, std::uint32_t ansiCodePage) : unicode_(unicode), codePage_(ansiCodePage) {}

  void Line(std::size_t number, std::wstring_view line);
  void Win31Line(std::size_t number, std::wstring_view line);
  void End();
  std::vector<RegFileItem>& Items() { return items_; }

private:
  // A hex value whose list ended with "\", held until its last line. `line` and `text` are those
  // of the line it started on, so the finished item and any problem about it name that line.
  struct Pending {
    bool active = false;
    std::size_t line = 0;
    std::wstring name;
    std::wstring text;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };

  void KeyLine(std::size_t number, std::wstring_view line, std::wstring_view s);
  void ValueLine(std::size_t number, std::wstring_view line, std::wstring_view s);
  void Data(std::size_t number, std::wstring_view line, const std::wstring& name, std::wstring_view data);
  void HexData(std::size_t number, std::wstring_view line, const std::wstring& name, std::wstring_view s);
  void Continuation(std::size_t number, std::wstring_view line);
  void FinishHex(Pending& value);
  void SetValue(std::size_t number, std::wstring_view line, const std::wstring& name, std::uint32_t type,
                std::vector<std::uint8_t> data);
  void Problem(std::size_t number, std::wstring_view line, std::wstring message);
  std::vector<std::uint8_t> TextData(std::vector<std::uint8_t> bytes) const;

  bool unicode_;
  std::uint32_t codePage_;
  // True only after a [key] line that parsed and was not a deletion, or after a Win31 line.
  // SetValue and the deletion branch of Data reject values while it is false.
  bool keyOpen_ = false;
  Pending pending_;
  std::vector<RegFileItem> items_;
};

void Parser::Problem(std::size_t number, std::wstring_view line, std::wstring message) {
  RegFileItem item;
  item.kind = Kind::kProblem;
  item.line = number;
  item.message = std::move(message);
  item.text = line;
  items_.push_back(std::move(item));
}

void Parser::SetValue(std::size_t number, std::wstring_view line, const std::wstring& name,
                      std::uint32_t type, std::vector<std::uint8_t> data) {
  if (!keyOpen_) return Problem(number, line, L"value outside a key: no valid [key] line before it");
  RegFileItem item;
  item.kind = Kind::kSetValue;
  item.line = number;
  item.name = name;
  item.type = type;
  item.data = std::move(data);
  items_.push_back(std::move(item));
}

void Parser::Line(std::size_t number, std::wstring_view line) {
  // While a value is pending, every line is read as its continuation, even a line that looks like
  // a key.
  if (pending_.active) return Continuation(number, line);
  std::wstring_view s = SkipBlanks(line);
  // Outside a continuation, both ';' and '#' start a comment line.
  if (s.empty() || s.front() == L';' || s.front() == L'#') return;
  switch (s.front()) {
  case L'[': return KeyLine(number, line, s);
  case L'@':
  case L'"': return ValueLine(number, line, s);
  default: return Problem(number, line, L"not a key, value or comment line");
  }
}

void Parser::KeyLine(std::size_t number, std::wstring_view line, std::wstring_view s) {
  if (s.size() > 1 && IsBlank(s[1])) return Problem(number, line, L"blank after '['");
  // The last ']' closes the path, so a key name may contain ']'; anything after it is ignored.
  std::size_t close = s.rfind(L']');
  if (close == std::wstring_view::npos) return Problem(number, line, L"no closing ']'");
  std::wstring_view path = s.substr(1, close - 1);
  bool remove = !path.empty() && path.front() == L'-';
  if (remove) {
    path.remove_prefix(1);
    if (!path.empty() && IsBlank(path.front())) return Problem(number, line, L"blank after '[-'");
  }
  KeyPath parsed;
  // Cleared before parsing, so the values after a key line with an unknown root are reported as
  // outside a key rather than set in the previous key. A [-key] line leaves it cleared as well.
  keyOpen_ = false;
  // Short root names such as HKLM are not accepted in a file. item.key keeps the path as written,
  // trailing backslash included, and is parsed again on import.
  if (!ParseKeyPath(path, false, parsed))
    return Problem(number, line, L"unknown root key; the values after it are ignored");
  RegFileItem item;
  item.kind = remove ? Kind::kDeleteKey : Kind::kKey;
  item.line = number;
  item.key = path;
  items_.push_back(std::move(item));
  keyOpen_ = !remove;
}

void Parser::ValueLine(std::size_t number, std::wstring_view line, std::wstring_view s) {
  std::wstring name;
  if (s.front() == L'@') {
    s.remove_prefix(1);
  } else {
    s.remove_prefix(1);
    if (!TakeQuoted(s, name)) return Problem(number, line, L"bad value name: no closing quote or \\0 in it");
  }
  s = SkipBlanks(s);
  // Blanks may surround '='. The data after it is trimmed at both ends before Data sees it.
  if (s.empty() || s.front() != L'=') return Problem(number, line, L"'=' expected after the value name");
  Data(number, line, name, TrimEnd(SkipBlanks(s.substr(1))));
}

void Parser::Data(std::size_t number, std::wstring_view line, const std::wstring& name,
                  std::wstring_view data) {
  // "-" alone, or followed only by a comment, deletes the value.
  if (!data.empty() && data.front() == L'-') {
    if (!EndsData(data.substr(1))) return Problem(number, line, L"unexpected text after '-'");
    if (!keyOpen_) return Problem(number, line, L"value outside a key: no valid [key] line before it");
    RegFileItem item;
    item.kind = Kind::kDeleteValue;
    item.line = number;
    item.name = name;
    items_.push_back(std::move(item));
    return;
  }
  if (!data.empty() && data.front() == L'"') {
    std::wstring text;
    data.remove_prefix(1);
    if (!TakeQuoted(data, text)) return Problem(number, line, L"bad string: no closing quote or \\0 in it");
    if (!EndsData(data)) return Problem(number, line, L"unexpected text after the string");
    return SetValue(number, line, name, platform::kRegSz, StringData(text));
  }
  // The "dword:" and "hex" prefixes are case-sensitive, and blanks may follow "dword:". For
  // example, "dword:ff" gives 255, stored as FF 00 00 00.
  if (data.substr(0, 6) == L"dword:") {
    std::wstring_view digits = SkipBlanks(data.substr(6));
    std::uint64_t value = 0;
    if (!TakeHexNumber(digits, 8, value) || !EndsData(digits))
      return Problem(number, line, L"bad dword: 1 to 8 hex digits expected");
    return SetValue(number, line, name, platform::kRegDword, DwordData(static_cast<std::uint32_t>(value)));
  }
  if (data.substr(0, 3) == L"hex") return HexData(number, line, name, data.substr(3));
  Problem(number, line, L"unknown data: a string, dword:, hex: or hex(type): expected");
}

void Parser::HexData(std::size_t number, std::wstring_view line, const std::wstring& name,
                     std::wstring_view s) {
  Pending value;
  value.line = number;
  value.text = line;
  value.name = name;
  value.type = platform::kRegBinary;
  // "hex:" means REG_BINARY. "hex(...)" takes the type from up to 8 hex digits, so "hex(b):" is
  // type 11.
  if (!s.empty() && s.front() == L'(') {
    s.remove_prefix(1);
    std::uint64_t type = 0;
    if (!TakeHexNumber(s, 8, type) || s.substr(0, 1) != L")")
      return Problem(number, line, L"bad hex(type): 1 to 8 hex digits expected");
    s.remove_prefix(1);
    value.type = static_cast<std::uint32_t>(type);
  }
  if (s.empty() || s.front() != L':') return Problem(number, line, L"':' expected after hex");
  switch (TakeHexList(s.substr(1), value.data)) {
  case HexList::kComplete: return FinishHex(value);
  case HexList::kContinued:
    // The value waits in pending_, and Line sends the following lines to Continuation until its
    // list completes.
    pending_ = std::move(value);
    pending_.active = true;
    return;
  case HexList::kInvalid: return Problem(number, line, L"bad hex data: comma-separated bytes expected");
  }
}

void Parser::Continuation(std::size_t number, std::wstring_view line) {
  std::wstring_view s = SkipBlanks(line);
  // Blank and comment lines between continuation lines are skipped without ending the value.
  if (s.empty() || s.front() == L';') return;
  std::wstring from = L" (value of line " + std::to_wstring(pending_.line) + L" dropped)";
  // A line that does not start with a hex digit drops the pending value and is not read as
  // anything else. So a [key] line right after a dangling "\" is reported and ignored.
  if (!IsHex(s.front())) {
    pending_.active = false;
    return Problem(number, line, L"hex bytes expected to continue the value; line ignored" + from);
  }
  switch (TakeHexList(s, pending_.data)) {
  case HexList::kComplete: pending_.active = false; return FinishHex(pending_);
  case HexList::kContinued: return;
  case HexList::kInvalid: pending_.active = false; return Problem(number, line, L"bad hex data" + from);
  }
}

// A file that ends while a value is still being continued keeps the bytes read so far.
void Parser::End() {
  if (!pending_.active) return;
  pending_.active = false;
  FinishHex(pending_);
}

void Parser::FinishHex(Pending& value) {
  // Only REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ written as hex are converted; every other type
  // keeps its bytes unchanged.
  bool text = value.type == platform::kRegSz || value.type == platform::kRegExpandSz ||
              value.type == platform::kRegMultiSz;
  SetValue(value.line, value.text, value.name, value.type,
           text ? TextData(std::move(value.data)) : std::move(value.data));
}

// hex(1), hex(2) and hex(7) bytes are text in the file's own encoding; the registry keeps UTF-16,
// ended by one NUL when the bytes do not end with one.
std::vector<std::uint8_t> Parser::TextData(std::vector<std::uint8_t> bytes) const {
  if (bytes.empty()) return bytes;
  // In a Unicode file the bytes are already UTF-16LE and are kept as they are, so codePage_ is not
  // used.
  if (!unicode_) {
    std::wstring wide = codepage::ToWideOrAscii(
        codePage_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes = text::ToUtf16Le(wide);
  }
  std::size_t n = bytes.size();
  // Example: in an ANSI file, hex(2):41,42 decodes to "AB", becomes 41 00 42 00, and then gets 00
  // 00 appended. Data that already ends in 00 00 at an even length gets nothing added.
  if (n < 2 || n % 2 != 0 || bytes[n - 2] != 0 || bytes[n - 1] != 0) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// "HKEY_CLASSES_ROOT\path = text" sets the default value of the key.
void Parser::Win31Line(std::size_t number, std::wstring_view line) {
  // In this layout every non-blank line is a key line, comments included, and only
  // HKEY_CLASSES_ROOT under its full name is accepted.
  std::wstring_view s = SkipBlanks(line);
  if (s.empty()) return;
  std::size_t eq = s.find(L'=');
  // Without '=', eq is npos and the whole line is the path.
  std::wstring_view path = TrimEnd(s.substr(0, eq));
  KeyPath parsed;
  if (!ParseKeyPath(path, false, parsed) || parsed.root->key != platform::kHkeyClassesRoot)
    return Problem(number, line, L"HKEY_CLASSES_ROOT\\key = value expected");
  RegFileItem key;
  key.kind = Kind::kKey;
  key.line = number;
  key.key = path;
  items_.push_back(std::move(key));
  if (eq == std::wstring_view::npos) return;
  std::wstring_view value = s.substr(eq + 1);
  // One blank after '=' is taken as the separator; any further blanks belong to the value.
  if (!value.empty() && value.front() == L' ') value.remove_prefix(1);
  // This layout has no [key] lines, so keyOpen_ is set here to let SetValue accept the default
  // value.
  keyOpen_ = true;
  SetValue(number, line, L"", platform::kRegSz, StringData(std::wstring(value)));
}

} // namespace

RegFile ParseRegFile(const std::vector<std::uint8_t>& bytes, std::uint32_t ansiCodePage) {
  bool unicode = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  std::wstring text =
      unicode
          ? text::FromUtf16Le(bytes.data() + 2, bytes.size() - 2)
          : codepage::ToWideOrAscii(
                ansiCodePage, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::vector<std::wstring_view> lines = SplitLines(text);
  RegFile file;
  // An empty file yields kNotRegistryFile with no items.
  if (lines.empty()) return file;
  file.format = HeaderFormat(lines.front());
  if (file.format == RegFileFormat::kNotRegistryFile || file.format == RegFileFormat::kUnsupportedVersion)
    return file;
  Parser parser(unicode, ansiCodePage);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (file.format == RegFileFormat::kWin31)
      parser.Win31Line(i + 1, lines[i]);
    else
      parser.Line(i + 1, lines[i]);
  }
  parser.End();
  file.items = std::move(parser.Items());
  return file;
}

} // namespace zel::regfile
