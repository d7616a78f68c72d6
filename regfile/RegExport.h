#pragma once
// Writes a key and everything below it as a registry file in the layout of the Windows registry
// editor: "Windows Registry Editor Version 5.00", UTF-16LE with a byte-order mark, CR LF, one
// [key] block per key (values in their order, then a blank line), subkeys in sorted order, hex data
// wrapped to lines of at most 80 characters.
#include <cstdint>
#include <vector>

#include "platform/Errors.h"
#include "regfile/RegRoots.h"

namespace zel::regfile {

// Errors: those of opening and enumerating the keys (2 when `key` does not exist).
[[nodiscard]] platform::ErrorCode ExportRegFile(const KeyPath& key, std::vector<std::uint8_t>& file);

} // namespace zel::regfile
