#pragma once
// The entries of a zip archive (a jar file is one), listed from bytes in memory without unpacking
// anything: a caller judges what an unpacking tool would write before it starts one. The archive
// is read the two ways an unpacker may read it, from its central directory and from its local
// headers front to back, and is listed only when both ways meet the same entries.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zel::platform {

struct ArchiveEntry {
  std::string name;       // the entry's path as the archive stores it (bytes, '/' or '\' separated)
  bool link = false;      // a symbolic link made on Unix: unpacked, it would point elsewhere
  std::uint64_t size = 0; // its unpacked size as the central directory declares it
};

// Lists every entry of the zip archive `bytes`. Errors: 13 (`entries` empty) when the bytes are
// no zip archive, or a zip archive that could be read as something else or as other entries than
// its central directory lists: it does not start with the local header of its first entry, holds
// bytes between or after its entries, its directory and its end record, a local header that
// disagrees with its central directory entry, a local header signature anywhere but at an entry's
// start, or the first block is also a tar header; Zip64 and archives split over disks are refused
// the same way.
[[nodiscard]] ErrorCode ListArchiveEntries(const std::vector<std::uint8_t>& bytes,
                                           std::vector<ArchiveEntry>& entries);

} // namespace zel::platform
