/*
 * Renders a registry key and every key below it as the text of a version 5 registry file, and
 * hands it back as UTF-16LE bytes with a byte-order mark. ExportRegFile writes the header and
 * calls AppendKey. AppendKey opens each key for reading, prints its [name] line and its values
 * through AppendValue, then recurses into its subkeys depth-first, so a key's block comes before
 * the blocks of its children. AppendValue picks the quoted, dword or hex form of each value, and
 * AppendHexBytes breaks long hex data into continuation lines.
 */
#include "regfile/RegExport.h"

#include <string>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "regfile/RegValue.h"

namespace zel::regfile {
namespace {

using platform::ErrorCode;
using platform::RegKey;
using platform::Sys;
namespace err = platform::err;

constexpr std::size_t kWrapColumn = 76; // a "xx," that ends past this column ends the line

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
    case L'\\': out += L"\\\\"; break;
    case L'"': out += L"\\\""; break;
    case L'\n': out += L"\\n"; break;
    case L'\r': out += L"\\r"; break;
    default: out += c; break;
    }
  }
  return out;
}

// `line` holds the start of the value line up to "hex...:"; the bytes continue it.
void AppendHexBytes(std::wstring& out, std::wstring line, const Bytes& data) {
  // column counts the characters already on the current output line, and it is checked after each
  // comma. Past 76, the line ends with a backslash and the next line starts with two blanks, so no
  // line exceeds 80 characters. A continuation line starts at column 2 and each byte with its
  // comma adds 3, so 25 bytes fit on it (2 + 75 = 77) before the next break. The last byte gets no
  // comma and never causes a break, and empty data leaves a bare "hex:".
  std::size_t column = line.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    line += Hex(data[i], 2);
    column += 2;
    if (i + 1 == data.size()) break;
    line += L',';
    if (++column > kWrapColumn) {
      line += L"\\\r\n  ";
      column = 2;
    }
  }
  out += line + L"\r\n";
}

void AppendValue(std::wstring& out, const std::wstring& name, std::uint32_t type, const Bytes& data) {
  std::wstring line = name.empty() ? L"@=" : L"\"" + Escaped(name) + L"\"=";
  // Only data that IsPlainString accepts is printed as quoted text. Any other REG_SZ, and a dword
  // that is not exactly 4 bytes, falls through to the hex(type) form, which keeps every byte.
  if (type == platform::kRegSz && IsPlainString(data)) {
    out += line + L"\"" + Escaped(DataString(data)) + L"\"\r\n";
  } else if (type == platform::kRegDword && data.size() == 4) {
    out += line + L"dword:" + Hex(DataNumber(data, 4), 8) + L"\r\n";
  } else if (type == platform::kRegBinary) {
    AppendHexBytes(out, line + L"hex:", data);
  } else {
    AppendHexBytes(out, line + L"hex(" + Hex(type, 1) + L"):", data);
  }
}

[[nodiscard]] ErrorCode AppendKey(std::wstring& out, RegKey parent, const std::wstring& subKey,
                                  const std::wstring& fullName) {
  RegKey key = 0;
  // A key that cannot be opened adds nothing to the output.
  if (ErrorCode code = Sys().regOpenKey(parent, subKey, platform::kKeyRead, key); code != err::kSuccess)
    return code;
  out += L"[" + fullName + L"]\r\n";
  std::wstring name;
  std::uint32_t type = 0;
  Bytes data;
  ErrorCode code = err::kSuccess;
  for (std::uint32_t i = 0; (code = Sys().regEnumValue(key, i, name, type, data)) == err::kSuccess; ++i)
    AppendValue(out, name, type, data);
  out += L"\r\n";
  std::vector<std::wstring> subkeys;
  // Subkeys are read only when the value enumeration ended normally. All names are gathered before
  // any child is exported, and the children are then exported in enumeration order.
  if (code == err::kNoMoreItems)
    for (std::uint32_t i = 0; (code = Sys().regEnumKey(key, i, name)) == err::kSuccess; ++i)
      subkeys.push_back(name);
  for (const std::wstring& child : subkeys) {
    // This stops at the first child failure other than kFileNotFound, and that error is returned.
    // No child is exported when the subkey enumeration itself failed. Text already appended stays
    // in `out`.
    if (code != err::kNoMoreItems) break;
    ErrorCode childCode = AppendKey(out, key, child, fullName + L"\\" + child);
    // A subkey deleted by someone else while we walk is simply no longer part of the export.
    if (childCode != err::kSuccess && childCode != err::kFileNotFound) code = childCode;
  }
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  // kNoMoreItems marks a complete walk, so it is turned into success.
  return code == err::kNoMoreItems ? err::kSuccess : code;
}

} // namespace

ErrorCode ExportRegFile(const KeyPath& key, std::vector<std::uint8_t>& file) {
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n";
  // key.root must be set, as a successful ParseKeyPath leaves it.
  if (ErrorCode code = AppendKey(text, key.root->key, key.subKey, key.FullName()); code != err::kSuccess)
    return code;
  // `file` is written only when the whole walk succeeded; on error it keeps its earlier contents.
  file = {0xFF, 0xFE};
  std::vector<std::uint8_t> body = text::ToUtf16Le(text);
  file.insert(file.end(), body.begin(), body.end());
  return err::kSuccess;
}

} // namespace zel::regfile
