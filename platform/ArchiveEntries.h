#pragma once
// The entries of an archive (zip, jar and the other formats the host's archive library reads),
// listed from bytes in memory without unpacking anything: a caller judges what an unpacking tool
// would write before it starts one.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zel::platform {

struct ArchiveEntry {
  std::string name;  // the entry's path as the archive stores it (bytes, '/' or '\' separated)
  bool link = false; // a symbolic or hard link: unpacked, it would point elsewhere
};

// Lists every entry of the archive `bytes`. Errors: 13 the bytes are empty or no archive the
// library knows, or the archive is damaged before its end (`entries` holds those read up to there);
// 8 the library cannot start.
[[nodiscard]] ErrorCode ListArchiveEntries(const std::vector<std::uint8_t>& bytes,
                                           std::vector<ArchiveEntry>& entries);

} // namespace zel::platform
