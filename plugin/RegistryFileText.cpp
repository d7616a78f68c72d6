#include "plugin/RegistryFileText.h"

#include <string_view>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace zel::plugin {
namespace {

constexpr std::wstring_view kVantixMacro = L"%VANTIX%";
constexpr std::wstring_view kSystemMacro = L"%WINSYSDIR%";
// The test for the system-directory macro has always been this shorter text.
constexpr std::wstring_view kSystemMacroTest = L"%WINSYSDIR";

std::wstring ReplaceAll(std::wstring_view line, std::wstring_view from, std::wstring_view to) {
  std::wstring out;
  std::size_t start = 0;
  for (std::size_t at = line.find(from); at != std::wstring_view::npos; at = line.find(from, start)) {
    out.append(line.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(line.substr(start));
  return out;
}

} // namespace

RegistryFileText SplitRegistryFile(const std::vector<std::uint8_t>& bytes) {
  RegistryFileText file;
  file.unicode = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  std::wstring units;
  if (file.unicode) {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    if (bytes.size() % 2 != 0) file.trailing.push_back(bytes.back());
  } else {
    for (std::uint8_t b : bytes) units += static_cast<wchar_t>(b);
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] != L'\r' && units[i] != L'\n') continue;
    if (units[i] == L'\r' && i + 1 < units.size() && units[i + 1] == L'\n') ++i;
    file.lines.push_back(units.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < units.size()) file.lines.push_back(units.substr(start));
  return file;
}

std::vector<std::uint8_t> JoinRegistryFile(const RegistryFileText& file) {
  std::vector<std::uint8_t> bytes;
  if (file.unicode) bytes = {0xFF, 0xFE};
  for (const std::wstring& line : file.lines) {
    for (wchar_t c : line) {
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      if (file.unicode) bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
  }
  bytes.insert(bytes.end(), file.trailing.begin(), file.trailing.end());
  return bytes;
}

std::wstring EncodeForFile(const RegistryFileText& file, std::uint32_t ansiCodePage, const std::wstring& text) {
  std::wstring units;
  if (file.unicode) {
    std::vector<std::uint8_t> le = text::ToUtf16Le(text);
    for (std::size_t i = 0; i + 1 < le.size(); i += 2) units += static_cast<wchar_t>(le[i] | (le[i + 1] << 8));
  } else {
    for (char b : codepage::FromWideOrAscii(ansiCodePage, text)) units += static_cast<wchar_t>(static_cast<unsigned char>(b));
  }
  return units;
}

void FillInMacros(RegistryFileText& file, const std::wstring& installPath, const std::wstring& systemDirectory) {
  for (std::wstring& line : file.lines) {
    const bool vantix = line.find(kVantixMacro) != std::wstring::npos;
    const bool system = line.find(kSystemMacroTest) != std::wstring::npos;
    if (!vantix && !system) continue;
    if (vantix) line = ReplaceAll(line, kVantixMacro, installPath);
    if (system) line = ReplaceAll(line, kSystemMacro, systemDirectory);
    line = ReplaceAll(line, L"\\", L"\\\\");
  }
}

} // namespace zel::plugin
