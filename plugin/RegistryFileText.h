#pragma once
// A registry file held as lines for an in-place rewrite that must give back every byte it does not
// change.
//
// A file that starts with FF FE is UTF-16LE: each character of a line is one UTF-16 code unit, and
// it is written back as UTF-16LE with the mark. Any other file is text in the ANSI code page, read
// as REGEDIT reads it: its characters, so that the byte of a "\" or "[" inside a double-byte
// character (code page 932) is not taken for one. A file the code page does not give back byte for
// byte (bytes that form no character) is handled byte by byte instead, each byte one character.
// A line keeps its line end ("\r\n", "\n" or a lone "\r", as the registry-file reader splits lines)
// and is handled whole, however long it is.
#include <cstdint>
#include <string>
#include <vector>

namespace zel::plugin {

struct RegistryFileText {
  enum class Form { kUtf16, kAnsi, kBytes };
  Form form = Form::kBytes;
  std::uint32_t codePage = 0; // kAnsi, kBytes: the ANSI code page
  std::vector<std::wstring> lines;
  std::vector<std::uint8_t> trailing; // an odd last byte of a UTF-16 file, kept as it was
};

RegistryFileText SplitRegistryFile(const std::vector<std::uint8_t>& bytes, std::uint32_t ansiCodePage);
std::vector<std::uint8_t> JoinRegistryFile(const RegistryFileText& file);

// `text` as characters of a line of `file`.
std::wstring EncodeForFile(const RegistryFileText& file, const std::wstring& text);

// The path macros of an applied file: a line that holds "%VANTIX%" or "%WINSYSDIR%" gets each of
// them replaced by the install path or the system directory, and then every backslash of the line
// doubled, so that the paths become the escaped form a quoted string of the format wants. A line
// with both macros gets both filled in. The macro test for the system directory is "%WINSYSDIR"
// alone: a line that holds that but not the whole macro has nothing replaced and still has its
// backslashes doubled. Other lines stay as they are.
void FillInMacros(RegistryFileText& file, const std::wstring& installPath,
                  const std::wstring& systemDirectory);

} // namespace zel::plugin
