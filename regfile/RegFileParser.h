#pragma once
// Reads a registry file (".reg") into the list of things it asks for, in file order.
//
// Encoding: a file that starts with FF FE is UTF-16LE; any other is text in the ANSI code page.
// The first line is the header: "Windows Registry Editor Version 5.00" or "REGEDIT4" (either in
// either encoding), or "REGEDIT" for the old one-line-per-key format of HKEY_CLASSES_ROOT. Lines
// the format does not allow become kProblem items; reading goes on with the next line.
#include <cstdint>
#include <string>
#include <vector>

namespace zel::regfile {

enum class RegFileFormat {
  kNotRegistryFile,    // no known header
  kUnsupportedVersion, // a header that starts with "REGEDIT" but names no known version
  kWin31,              // "REGEDIT"
  kRegedit4,           // "REGEDIT4"
  kVersion5,           // "Windows Registry Editor Version 5.00"
};

struct RegFileItem {
  enum class Kind { kKey, kDeleteKey, kSetValue, kDeleteValue, kProblem };
  Kind kind = Kind::kProblem;
  std::size_t line = 0;           // 1-based number of the line the item starts on
  std::wstring key;               // kKey, kDeleteKey: the key path as written, root first
  std::wstring name;              // kSetValue, kDeleteValue: "" is the default value
  std::uint32_t type = 0;         // kSetValue
  std::vector<std::uint8_t> data; // kSetValue: the data as the registry keeps it
  std::wstring message;           // kProblem: what is wrong with the line
  std::wstring text;              // kProblem: the line as read
};

struct RegFile {
  RegFileFormat format = RegFileFormat::kNotRegistryFile;
  std::vector<RegFileItem> items; // empty unless the format is one that is imported
};

// `ansiCodePage` decodes files without a byte-order mark, and the text data (hex(1), hex(2),
// hex(7)) written in them.
RegFile ParseRegFile(const std::vector<std::uint8_t>& bytes, std::uint32_t ansiCodePage);

} // namespace zel::regfile
