// Archive listing of the Windows back end, which has no archive library: zip archives (jar files
// are zip archives) read from their central directory. An unpacking tool that reads the archive
// front to back (as the jar tool does) sees the local headers instead, so each entry's local name
// is listed too where it differs, and an archive whose local headers do not follow one another
// exactly as the central directory places them (a header hidden between two entries) is refused as
// damaged. Zip64 archives are not read.
#include <algorithm>
#include <string_view>

#include "platform/ArchiveEntries.h"

namespace zel::platform {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;

class Bytes {
public:
  explicit Bytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(std::size_t at, std::size_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
  std::uint32_t U16(std::size_t at) const { return bytes_[at] | (bytes_[at + 1] << 8); }
  std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
  std::string Text(std::size_t at, std::size_t size) const {
    return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  std::size_t Size() const { return bytes_.size(); }

private:
  const std::vector<std::uint8_t>& bytes_;
};

struct Central {
  std::string name;
  bool link = false;
  std::uint32_t flags = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t localOffset = 0;
};

// The end-of-directory record's offset, searched back from the end over the longest comment.
bool FindEnd(const Bytes& b, std::size_t& at) {
  if (b.Size() < kEndSize) return false;
  const std::size_t lowest = b.Size() > kEndSize + 0xFFFF ? b.Size() - kEndSize - 0xFFFF : 0;
  for (std::size_t i = b.Size() - kEndSize + 1; i-- > lowest;) {
    if (b.U32(i) == kEndOfDirectory) {
      at = i;
      return true;
    }
  }
  return false;
}

bool IsUnixLink(std::uint32_t madeBy, std::uint32_t externalAttributes) {
  return (madeBy >> 8) == 3 && ((externalAttributes >> 16) & 0170000) == 0120000;
}

// Where the entry that starts at `entry.localOffset` ends, its data descriptor included; false
// when its local header is not there.
bool LocalEnd(const Bytes& b, const Central& entry, std::string& localName, std::uint64_t& end) {
  const std::size_t at = static_cast<std::size_t>(entry.localOffset);
  if (!b.Has(at, kLocalSize) || b.U32(at) != kLocalHeader) return false;
  const std::size_t nameSize = b.U16(at + 26), extraSize = b.U16(at + 28);
  if (!b.Has(at + kLocalSize, nameSize + extraSize)) return false;
  localName = b.Text(at + kLocalSize, nameSize);
  end = at + kLocalSize + nameSize + extraSize + entry.compressedSize;
  if (entry.flags & 0x8) {
    const bool signature = b.Has(static_cast<std::size_t>(end), 4) && b.U32(static_cast<std::size_t>(end)) == kDataDescriptor;
    end += signature ? 16 : 12;
  }
  return end <= b.Size();
}

} // namespace

ErrorCode ListArchiveEntries(const std::vector<std::uint8_t>& bytes, std::vector<ArchiveEntry>& entries) {
  entries.clear();
  const Bytes b(bytes);
  std::size_t end = 0;
  if (!FindEnd(b, end)) return err::kInvalidData;
  const std::uint32_t count = b.U16(end + 10);
  const std::uint64_t directory = b.U32(end + 16);
  if (count == 0xFFFF || directory == 0xFFFFFFFFu) return err::kInvalidData; // Zip64
  std::vector<Central> central;
  std::size_t at = static_cast<std::size_t>(directory);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!b.Has(at, kCentralSize) || b.U32(at) != kCentralHeader) return err::kInvalidData;
    const std::size_t nameSize = b.U16(at + 28), extraSize = b.U16(at + 30), commentSize = b.U16(at + 32);
    if (!b.Has(at + kCentralSize, nameSize + extraSize + commentSize)) return err::kInvalidData;
    Central entry;
    entry.name = b.Text(at + kCentralSize, nameSize);
    entry.link = IsUnixLink(b.U16(at + 4), b.U32(at + 38));
    entry.flags = b.U16(at + 8);
    entry.compressedSize = b.U32(at + 20);
    entry.localOffset = b.U32(at + 42);
    central.push_back(std::move(entry));
    entries.push_back({central.back().name, central.back().link});
    at += kCentralSize + nameSize + extraSize + commentSize;
  }
  // The local headers, in the order an unpacker reading from the front meets them.
  std::vector<const Central*> order;
  for (const Central& entry : central) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(),
                   [](const Central* x, const Central* y) { return x->localOffset < y->localOffset; });
  std::uint64_t expected = 0;
  for (const Central* entry : order) {
    if (entry->localOffset != expected) return err::kInvalidData;
    std::string localName;
    if (!LocalEnd(b, *entry, localName, expected)) return err::kInvalidData;
    if (localName != entry->name) entries.push_back({localName, entry->link});
  }
  return expected == directory ? err::kSuccess : err::kInvalidData;
}

} // namespace zel::platform
