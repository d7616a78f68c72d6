// ListArchiveEntries: every entry's name as stored, links marked, declared sizes, and 13 for bytes
// that are no zip archive or a zip archive that another reader would read as something else.
#include <gtest/gtest.h>

#include "platform/ArchiveEntries.h"
#include "tests/common/ZipArchive.h"

namespace {

namespace pf = zel::platform;
using zel::test::TarZip;
using zel::test::Zip;
using zel::test::ZipEntry;

// Copies the string's chars into the byte vector that ListArchiveEntries reads; a std::string can
// hold the zero bytes a zip image is full of.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ArchiveEntriesTest, ListsEveryEntryWithItsNameSizeAndWhetherItIsALink) {
  // The fourth entry passes true as its third field, and the loop expects it back as the only
  // link; its size 4 is the length of its "/etc" content. The names with ".." and a drive letter
  // are listed as stored, not refused.
  const std::string zip =
      Zip({{"a/b.txt", "bb"}, {"../up.txt", "x"}, {"C:/d.txt", "x"}, {"a/link", "/etc", true}});
  std::vector<pf::ArchiveEntry> entries;
  ASSERT_EQ(pf::ListArchiveEntries(Bytes(zip), entries), pf::err::kSuccess);
  ASSERT_EQ(entries.size(), 4u);
  const char* names[] = {"a/b.txt", "../up.txt", "C:/d.txt", "a/link"};
  const std::uint64_t sizes[] = {2, 1, 1, 4};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, names[i]);
    EXPECT_EQ(entries[i].link, i == 3) << names[i];
    EXPECT_EQ(entries[i].size, sizes[i]) << names[i];
  }
}

TEST(ArchiveEntriesTest, AnEmptyArchiveListsNothing) {
  // The output starts with a stale entry, so the test shows that the call replaces the vector's
  // content rather than appending to it; kSuccess with nothing left means an empty archive is
  // valid.
  std::vector<pf::ArchiveEntry> entries{{"stale", false}};
  ASSERT_EQ(pf::ListArchiveEntries(Bytes(Zip({})), entries), pf::err::kSuccess);
  EXPECT_TRUE(entries.empty());
}

TEST(ArchiveEntriesTest, AnArchiveWithAHeaderStretchedByAnExtraFieldIsStillOne) {
  std::vector<pf::ArchiveEntry> entries;
  // The sixth Zip argument, 600, stretches the local header by an extra field, as the test name
  // says; that alone must not make the archive invalid.
  ASSERT_EQ(pf::ListArchiveEntries(Bytes(Zip({{"a.txt", "a", false, "", false, 600}})), entries),
            pf::err::kSuccess);
  ASSERT_EQ(entries.size(), 1u);
}

// Each would be read by some unpacker as other entries than its central directory lists.
TEST(ArchiveEntriesTest, BytesThatAreNoArchiveOrMoreThanOneAnswer13) {
  const std::string zip = Zip({{"a.txt", "a"}, {"b.txt", "b"}});
  // The outer entry's data is a whole zip of its own, so a local header signature lies inside
  // a.txt's data; the listing must refuse this rather than list a.txt alone.
  std::string hidden = Zip({{"a.txt", Zip({{"../x", "x"}})}});
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Every case must fail with kInvalidData. The prefix and tail cases put bytes outside the
  // records the directory points to, the two local-name cases differ from the directory's name,
  // and the TarZip cases carry a tar header with and without the ustar magic.
  const Case cases[] = {
      {"empty", ""},
      {"text", "not an archive at all"},
      {"cut short", zip.substr(0, 20)},
      {"data before the first entry", Zip({{"a.txt", "a"}}, "MZ self-extracting stub")},
      {"bytes after the end record", zip + "tail"},
      {"local name differs", Zip({{"a.txt", "a", false, "../x.txt"}})},
      {"local name differs in length only", Zip({{"a.txt", "a", false, "a.txt2"}})},
      {"tar header with the ustar magic", TarZip({{"a.txt", "a"}}, true)},
      {"old tar header, checksum only", TarZip({{"a.txt", "a"}}, false)},
      {"a local header inside an entry's data", hidden},
  };
  for (const Case& c : cases) {
    std::vector<pf::ArchiveEntry> entries;
    EXPECT_EQ(pf::ListArchiveEntries(Bytes(c.bytes), entries), pf::err::kInvalidData) << c.name;
    // A failed listing leaves nothing behind, so a caller cannot act on a partial list.
    EXPECT_TRUE(entries.empty()) << c.name;
  }
}

TEST(ArchiveEntriesTest, ALocalHeaderThatDisagreesWithTheDirectoryAnswers13) {
  std::string zip = Zip({{"a.txt", "abc"}});
  struct Case {
    const char* name;
    std::size_t offset; // in the local header
    char value;
  };
  // Offsets into the first local header, which starts the archive: 6 flags, 8 method, 14 CRC-32,
  // 18 compressed size, 22 uncompressed size, as in the zip local file header layout.
  const Case cases[] = {
      {"flags", 6, 1}, {"method", 8, 8}, {"crc", 14, 0x55}, {"compressed size", 18, 2}, {"size", 22, 9}};
  for (const Case& c : cases) {
    std::string changed = zip;
    // Only the low byte of each field is written; for "size" the local header says 9 while the
    // directory says 3 for "abc".
    changed[c.offset] = c.value;
    std::vector<pf::ArchiveEntry> entries;
    EXPECT_EQ(pf::ListArchiveEntries(Bytes(changed), entries), pf::err::kInvalidData) << c.name;
  }
}

} // namespace
