#pragma once
// Zip archives made by tests, entries stored without compression: the entry names are written
// exactly as given, also those no archiver would write ("../x", "C:/x", a link).
#include <cstdint>
#include <string>
#include <vector>

namespace zel::test {

inline std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
inline void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
struct ZipEntry {
  std::string name;
  std::string data;
  bool symlink = false; // made on Unix with the link mode: data is the target
  // Written into the local header only: a name other than the central directory's (empty: the
  // same), a CRC that does not match the data, an extra field of this many bytes.
  std::string localName = {};
  bool badCrc = false;
  std::uint32_t localExtra = 0;
};
// `prefix` goes before the first entry, and the offsets count it (as in a self-extracting file).
inline std::string Zip(const std::vector<ZipEntry>& entries, const std::string& prefix = {}) {
  std::string out = prefix, central;
  for (const ZipEntry& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = Crc32(e.data) ^ (e.badCrc ? 1u : 0u);
    const auto size = static_cast<std::uint32_t>(e.data.size());
    const auto nameSize = static_cast<std::uint32_t>(e.name.size());
    const std::string& localName = e.localName.empty() ? e.name : e.localName;
    Put32(out, 0x04034b50);
    Put16(out, 10), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);
    Put32(out, crc), Put32(out, size), Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(localName.size())), Put16(out, e.localExtra);
    out += localName;
    if (e.localExtra >= 4) {
      // One field of an id no reader knows, zeros inside.
      Put16(out, 0x7A7A), Put16(out, e.localExtra - 4);
      out += std::string(e.localExtra - 4, '\0');
    }
    out += e.data;
    Put32(central, 0x02014b50);
    Put16(central, e.symlink ? 0x031E : 0x0014), Put16(central, 10);
    Put16(central, 0), Put16(central, 0), Put16(central, 0), Put16(central, 0);
    Put32(central, crc), Put32(central, size), Put32(central, size);
    Put16(central, nameSize), Put16(central, 0), Put16(central, 0), Put16(central, 0), Put16(central, 0);
    Put32(central, e.symlink ? (0120777u << 16) : 0u);
    Put32(central, offset);
    central += e.name;
  }
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0), Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size())),
      Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size())), Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

// A file that is a zip archive of `entries` and also a tar archive: the first entry's local header
// is stretched by an extra field over the first 512 bytes, where the tar header's fields are set
// (with the "ustar" magic, or without it as an old tar writes them) and its checksum adds up.
inline std::string TarZip(std::vector<ZipEntry> entries, bool ustarMagic) {
  entries.front().localExtra = static_cast<std::uint32_t>(512 - 30 - entries.front().name.size());
  std::string out = Zip(entries);
  // Fields are replaced in place, each by as many bytes as it has.
  out.replace(100, 8, std::string("0000644\0", 8));
  out.replace(124, 12, std::string("00000000000\0", 12));
  out[156] = '0';
  if (ustarMagic)
    out.replace(257, 8,
                std::string("ustar\0"
                            "00",
                            8));
  out.replace(148, 8, "        ");
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(out[i]);
  char field[8] = {};
  for (int i = 5; i >= 0; --i, sum >>= 3) field[i] = static_cast<char>('0' + (sum & 7));
  out.replace(148, 8, std::string(field, 6) + std::string("\0 ", 2));
  return out;
}
} // namespace zel::test
