// Zip archives read without an archive library, the same way on every back end. An unpacker may
// read an archive from its central directory or front to back through its local headers (the jar
// tool does the latter), and a file that is also another format may be read as that one: only an
// archive that every such reading sees as the same entries is listed.
#include "platform/ArchiveEntries.h"

#include <algorithm>
#include <cstddef>

namespace zel::platform {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22, kTarBlock = 512;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;
// Encrypted, sizes in a data descriptor, UTF-8 name: bits an unpacker reads from either header.
constexpr std::uint32_t kComparedFlags = 0x0809;
constexpr std::uint32_t kDescriptorFlag = 0x0008;

class Bytes {
public:
  explicit Bytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(std::uint64_t at, std::uint64_t size) const {
    return at <= bytes_.size() && size <= bytes_.size() - at;
  }
  std::uint32_t U8(std::uint64_t at) const { return bytes_[static_cast<std::size_t>(at)]; }
  std::uint32_t U16(std::uint64_t at) const { return U8(at) | (U8(at + 1) << 8); }
  std::uint32_t U32(std::uint64_t at) const { return U16(at) | (U16(at + 2) << 16); }
  std::string Text(std::uint64_t at, std::uint64_t size) const {
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
    return std::string(from, from + static_cast<std::ptrdiff_t>(size));
  }
  std::uint64_t Size() const { return bytes_.size(); }

private:
  const std::vector<std::uint8_t>& bytes_;
};

struct Central {
  std::string name;
  bool link = false;
  std::uint32_t flags = 0, method = 0, crc = 0;
  std::uint64_t compressedSize = 0, size = 0, localOffset = 0;
};

struct EndRecord {
  std::uint32_t count = 0;
  std::uint64_t directory = 0, directorySize = 0;
};

// The end record must be the file's last bytes (its comment included): bytes after it would be
// another file's.
bool ReadEnd(const Bytes& b, EndRecord& end) {
  if (b.Size() < kEndSize) return false;
  const std::uint64_t lowest = b.Size() > kEndSize + 0xFFFF ? b.Size() - kEndSize - 0xFFFF : 0;
  for (std::uint64_t at = b.Size() - kEndSize + 1; at-- > lowest;) {
    if (b.U32(at) != kEndOfDirectory || at + kEndSize + b.U16(at + 20) != b.Size()) continue;
    const std::uint32_t disk = b.U16(at + 4), directoryDisk = b.U16(at + 6);
    end.count = b.U16(at + 10);
    end.directorySize = b.U32(at + 12);
    end.directory = b.U32(at + 16);
    if (disk != 0 || directoryDisk != 0 || b.U16(at + 8) != end.count || end.count == 0xFFFF ||
        end.directory == kZip64Marker)
      return false;
    // The directory ends where the end record begins.
    return end.directory + end.directorySize == at;
  }
  return false;
}

bool IsUnixLink(std::uint32_t madeBy, std::uint32_t externalAttributes) {
  return (madeBy >> 8) == 3 && ((externalAttributes >> 16) & 0170000) == 0120000;
}

bool ReadDirectory(const Bytes& b, const EndRecord& end, std::vector<Central>& central) {
  std::uint64_t at = end.directory;
  for (std::uint32_t i = 0; i < end.count; ++i) {
    if (!b.Has(at, kCentralSize) || b.U32(at) != kCentralHeader) return false;
    const std::uint64_t nameSize = b.U16(at + 28), extraSize = b.U16(at + 30), commentSize = b.U16(at + 32);
    if (!b.Has(at + kCentralSize, nameSize + extraSize + commentSize) || b.U16(at + 34) != 0) return false;
    Central entry;
    entry.name = b.Text(at + kCentralSize, nameSize);
    entry.link = IsUnixLink(b.U16(at + 4), b.U32(at + 38));
    entry.flags = b.U16(at + 8);
    entry.method = b.U16(at + 10);
    entry.crc = b.U32(at + 16);
    entry.compressedSize = b.U32(at + 20);
    entry.size = b.U32(at + 24);
    entry.localOffset = b.U32(at + 42);
    if (entry.compressedSize == kZip64Marker || entry.size == kZip64Marker ||
        entry.localOffset == kZip64Marker)
      return false;
    central.push_back(std::move(entry));
    at += kCentralSize + nameSize + extraSize + commentSize;
  }
  return at == end.directory + end.directorySize;
}

// A value of the local header or the data descriptor: the central directory's, or 0 where the
// descriptor carries it.
bool Agrees(std::uint32_t local, std::uint64_t central, bool described) {
  return local == central || (described && local == 0);
}

// Reads the local header at `entry.localOffset` as a front-to-back reader does and sets `end` past
// its data (and data descriptor); false when it is not there or says anything else than `entry`.
bool ReadLocal(const Bytes& b, const Central& entry, std::uint64_t& end) {
  const std::uint64_t at = entry.localOffset;
  if (!b.Has(at, kLocalSize) || b.U32(at) != kLocalHeader) return false;
  const std::uint32_t flags = b.U16(at + 6);
  const bool described = (entry.flags & kDescriptorFlag) != 0;
  if ((flags & kComparedFlags) != (entry.flags & kComparedFlags) || b.U16(at + 8) != entry.method)
    return false;
  if (!Agrees(b.U32(at + 14), entry.crc, described) ||
      !Agrees(b.U32(at + 18), entry.compressedSize, described) ||
      !Agrees(b.U32(at + 22), entry.size, described))
    return false;
  const std::uint64_t nameSize = b.U16(at + 26), extraSize = b.U16(at + 28);
  if (!b.Has(at + kLocalSize, nameSize + extraSize) || b.Text(at + kLocalSize, nameSize) != entry.name)
    return false;
  end = at + kLocalSize + nameSize + extraSize + entry.compressedSize;
  if (!b.Has(end, 0)) return false;
  if (!described) return true;
  // The descriptor, with or without its signature, repeats the central directory's values.
  if (b.Has(end, 4) && b.U32(end) == kDataDescriptor) end += 4;
  if (!b.Has(end, 12) || b.U32(end) != entry.crc || b.U32(end + 4) != entry.compressedSize ||
      b.U32(end + 8) != entry.size)
    return false;
  end += 12;
  return true;
}

// A tar reader takes the first block as a header when its checksum adds up (old tar has no magic).
bool IsTarHeader(const Bytes& b) {
  if (!b.Has(0, kTarBlock)) return false;
  if (b.Text(257, 5) == "ustar") return true;
  std::uint64_t stored = 0;
  bool digits = false;
  for (std::uint64_t at = 148; at < 156; ++at) {
    const std::uint32_t c = b.U8(at);
    if (c >= '0' && c <= '7') {
      stored = stored * 8 + (c - '0');
      digits = true;
    } else if (c != ' ' && c != 0) {
      return false;
    }
  }
  std::uint64_t sum = 0;
  for (std::uint64_t at = 0; at < kTarBlock; ++at) sum += (at >= 148 && at < 156) ? ' ' : b.U8(at);
  return digits && sum == stored;
}

// Every local header signature in the archive is one of the entries' headers: a reader that went
// astray inside an entry's data, or one that looks for entries past the directory's start (in the
// directory's own fields, say), would find no hidden entry there.
bool HidesNoHeader(const Bytes& b, const std::vector<const Central*>& order) {
  std::size_t next = 0;
  for (std::uint64_t at = 0; at + 4 <= b.Size(); ++at) {
    if (b.U32(at) != kLocalHeader) continue;
    while (next < order.size() && order[next]->localOffset < at) ++next;
    if (next == order.size() || order[next]->localOffset != at) return false;
  }
  return true;
}

bool Read(const Bytes& b, std::vector<ArchiveEntry>& entries) {
  EndRecord end;
  std::vector<Central> central;
  if (!ReadEnd(b, end) || !ReadDirectory(b, end, central) || IsTarHeader(b)) return false;
  // The local headers in the order a reader from the front meets them, one right after another
  // from the first byte to the directory.
  std::vector<const Central*> order;
  for (const Central& entry : central) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(),
                   [](const Central* x, const Central* y) { return x->localOffset < y->localOffset; });
  std::uint64_t expected = 0;
  for (const Central* entry : order) {
    if (entry->localOffset != expected || !ReadLocal(b, *entry, expected)) return false;
  }
  if (expected != end.directory || !HidesNoHeader(b, order)) return false;
  for (const Central& entry : central) entries.push_back({entry.name, entry.link, entry.size});
  return true;
}

} // namespace

ErrorCode ListArchiveEntries(const std::vector<std::uint8_t>& bytes, std::vector<ArchiveEntry>& entries) {
  entries.clear();
  if (Read(Bytes(bytes), entries)) return err::kSuccess;
  entries.clear();
  return err::kInvalidData;
}

} // namespace zel::platform
