// Archive listing through libarchive, reading from memory.
#include "platform/ArchiveEntries.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace zel::platform {
namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

} // namespace

ErrorCode ListArchiveEntries(const std::vector<std::uint8_t>& bytes, std::vector<ArchiveEntry>& entries) {
  entries.clear();
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return err::kNotEnoughMemory;
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return err::kInvalidData;
  archive_entry* entry = nullptr;
  for (;;) {
    const int rc = archive_read_next_header(reader.get(), &entry);
    // Bytes with no data at all pass as the library's "empty" format; they are no archive.
    if (rc == ARCHIVE_EOF)
      return archive_format(reader.get()) == ARCHIVE_FORMAT_EMPTY ? err::kInvalidData : err::kSuccess;
    // A warning still gives a usable header (an unknown extra field, say); anything worse ends the list.
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return err::kInvalidData;
    const char* name = archive_entry_pathname(entry);
    ArchiveEntry listed;
    listed.name = name ? name : "";
    listed.link = archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry) != nullptr;
    entries.push_back(std::move(listed));
  }
}

} // namespace zel::platform
