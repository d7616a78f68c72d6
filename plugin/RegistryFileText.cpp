/*
 * Turns a registry file's bytes into lines of characters and back again, so that a rewrite changes
 * only the lines it touches. SplitRegistryFile picks the form from the FF FE mark or a code-page
 * round trip, and Units decodes the bytes by it. Each line keeps its own end, so JoinRegistryFile
 * only concatenates the lines and encodes them in the stored form. EncodeForFile puts outside text
 * into that same form, and FillInMacros edits the lines in place. Split and join share the form,
 * code page and trailing byte held in RegistryFileText.
 */
#include "plugin/RegistryFileText.h"

#include <string_view>

#include "platform/CodePage.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::plugin {
namespace {

constexpr std::wstring_view kVantixMacro = L"%VANTIX%";
constexpr std::wstring_view kSystemMacro = L"%WINSYSDIR%";
// The test for the system-directory macro has always been this shorter text.
constexpr std::wstring_view kSystemMacroTest = L"%WINSYSDIR";

// The file's characters: UTF-16 code units; the ANSI characters when the code page gives the bytes
// back unchanged; else the bytes. Sets the form where it is not UTF-16.
std::wstring Units(const std::vector<std::uint8_t>& bytes, RegistryFileText& file) {
  std::wstring units;
  if (file.form == RegistryFileText::Form::kUtf16) {
    // Starts past the FF FE mark; each pair is read low byte first.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    // An odd count leaves one byte that no unit can hold; JoinRegistryFile appends it after the
    // units, so the file keeps its length.
    if (bytes.size() % 2 != 0) file.trailing.push_back(bytes.back());
    return units;
  }
  const std::string_view narrow(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string back;
  // The form is kAnsi only if converting back gives exactly the same bytes; bytes that form no
  // character fail this comparison.
  if (platform::Sys().multiByteToWideChar(file.codePage, narrow, units) == platform::err::kSuccess &&
      platform::Sys().wideCharToMultiByte(file.codePage, units, back) == platform::err::kSuccess &&
      back == narrow) {
    file.form = RegistryFileText::Form::kAnsi;
    return units;
  }
  // kBytes is already the default form: byte b becomes unit b, and JoinRegistryFile takes the low
  // byte back.
  units.clear();
  for (std::uint8_t b : bytes) units += static_cast<wchar_t>(b);
  return units;
}

} // namespace

RegistryFileText SplitRegistryFile(const std::vector<std::uint8_t>& bytes, std::uint32_t ansiCodePage) {
  RegistryFileText file;
  file.codePage = ansiCodePage;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) file.form = RegistryFileText::Form::kUtf16;
  const std::wstring units = Units(bytes, file);
  std::size_t start = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] != L'\r' && units[i] != L'\n') continue;
    // "\r\n" counts as one end, and a lone "\r" or "\n" also ends a line: "a\r\nb\rc" gives
    // "a\r\n", "b\r" and "c".
    if (units[i] == L'\r' && i + 1 < units.size() && units[i + 1] == L'\n') ++i;
    file.lines.push_back(units.substr(start, i + 1 - start));
    start = i + 1;
  }
  // A last line without an end is kept as it is, so joining adds no line end.
  if (start < units.size()) file.lines.push_back(units.substr(start));
  return file;
}

std::vector<std::uint8_t> JoinRegistryFile(const RegistryFileText& file) {
  std::wstring units;
  for (const std::wstring& line : file.lines) units += line;
  std::vector<std::uint8_t> bytes;
  switch (file.form) {
  case RegistryFileText::Form::kUtf16:
    bytes = {0xFF, 0xFE};
    for (wchar_t c : units) {
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    bytes.insert(bytes.end(), file.trailing.begin(), file.trailing.end());
    break;
  case RegistryFileText::Form::kAnsi: {
    const std::string narrow = codepage::FromWideOrAscii(file.codePage, units);
    bytes.assign(narrow.begin(), narrow.end());
    break;
  }
  case RegistryFileText::Form::kBytes:
    for (wchar_t c : units) bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    break;
  }
  return bytes;
}

std::wstring EncodeForFile(const RegistryFileText& file, const std::wstring& text) {
  std::wstring units;
  switch (file.form) {
  case RegistryFileText::Form::kUtf16: {
    const std::vector<std::uint8_t> le = text::ToUtf16Le(text);
    for (std::size_t i = 0; i + 1 < le.size(); i += 2)
      units += static_cast<wchar_t>(le[i] | (le[i + 1] << 8));
    break;
  }
  case RegistryFileText::Form::kAnsi: units = text; break;
  case RegistryFileText::Form::kBytes:
    // Code-page bytes, one unit each, as Units reads a kBytes file, so JoinRegistryFile writes
    // them out as those same bytes.
    for (char b : codepage::FromWideOrAscii(file.codePage, text))
      units += static_cast<wchar_t>(static_cast<unsigned char>(b));
    break;
  }
  return units;
}

void FillInMacros(RegistryFileText& file, const std::wstring& installPath,
                  const std::wstring& systemDirectory) {
  for (std::wstring& line : file.lines) {
    const bool vantix = line.find(kVantixMacro) != std::wstring::npos;
    const bool system = line.find(kSystemMacroTest) != std::wstring::npos;
    if (!vantix && !system) continue;
    if (vantix) line = zel::text::ReplaceAll(line, kVantixMacro, installPath);
    if (system) line = zel::text::ReplaceAll(line, kSystemMacro, systemDirectory);
    // The doubling runs after the replacement, so it also reaches the filled-in paths: C:\Zel
    // becomes C:\\Zel.
    line = zel::text::ReplaceAll(line, L"\\", L"\\\\");
  }
}

} // namespace zel::plugin
