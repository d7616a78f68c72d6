// The zip reader that judges a help archive before the Java runtime unpacks it, on any bytes.
// Promises checked (platform/ArchiveEntries.h):
//  - it answers 0 or 13, and 13 with no entries;
//  - a listed archive starts with the local header of its first entry (or, without entries, with
//    its end record), and the local header signature stands in it exactly once per entry: no
//    entry hides from one of the two ways of reading it;
//  - it is listed alike twice, and a byte added before or after it makes it no archive.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ArchiveEntries.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace platform = zel::platform;

bool StartsWith(const Bytes& bytes, const char (&signature)[5]) {
  if (bytes.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (bytes[static_cast<std::size_t>(i)] != static_cast<std::uint8_t>(signature[i])) return false;
  return true;
}

std::size_t CountLocalHeaders(const Bytes& bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 3 && bytes[i + 3] == 4) ++count;
  return count;
}

bool SameEntries(const std::vector<platform::ArchiveEntry>& a, const std::vector<platform::ArchiveEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].link != b[i].link || a[i].size != b[i].size) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  std::vector<platform::ArchiveEntry> entries;
  const platform::ErrorCode rc = platform::ListArchiveEntries(bytes, entries);
  const std::string input = std::to_string(size) + " bytes";
  ZEL_FUZZ_CHECK(rc == platform::err::kSuccess || rc == platform::err::kInvalidData,
                 input + ": answered " + std::to_string(rc));
  if (rc != platform::err::kSuccess) {
    ZEL_FUZZ_CHECK(entries.empty(), input + ": refused with entries listed");
    return 0;
  }
  ZEL_FUZZ_CHECK(entries.empty() ? StartsWith(bytes, "PK\x05\x06") : StartsWith(bytes, "PK\x03\x04"),
                 input + ": listed, but it does not start with its first entry or its end record");
  ZEL_FUZZ_CHECK(CountLocalHeaders(bytes) == entries.size(),
                 input + ": " + std::to_string(entries.size()) + " entries listed, " +
                     std::to_string(CountLocalHeaders(bytes)) + " local header signatures in it");

  std::vector<platform::ArchiveEntry> again;
  ZEL_FUZZ_CHECK(platform::ListArchiveEntries(bytes, again) == platform::err::kSuccess &&
                     SameEntries(entries, again),
                 input + ": listed otherwise the second time");
  for (const bool before : {true, false}) {
    Bytes longer = bytes;
    longer.insert(before ? longer.begin() : longer.end(), std::uint8_t{0});
    std::vector<platform::ArchiveEntry> ignored;
    ZEL_FUZZ_CHECK(platform::ListArchiveEntries(longer, ignored) == platform::err::kInvalidData,
                   input + std::string(": still listed with a byte added ") +
                       (before ? "before it" : "after it"));
  }
  return 0;
}
