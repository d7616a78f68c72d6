// ListArchiveEntries: every entry's name as stored, links marked, and 13 for bytes that are no
// archive.
#include <gtest/gtest.h>

#include "platform/ArchiveEntries.h"
#include "tests/common/ZipArchive.h"

namespace {

namespace pf = zel::platform;
using zel::test::Zip;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ArchiveEntriesTest, ListsEveryEntryWithItsNameAndWhetherItIsALink) {
  const std::string zip = Zip({{"a/b.txt", "b"}, {"../up.txt", "x"}, {"C:/d.txt", "x"}, {"a/link", "/etc", true}});
  std::vector<pf::ArchiveEntry> entries;
  ASSERT_EQ(pf::ListArchiveEntries(Bytes(zip), entries), pf::err::kSuccess);
  ASSERT_EQ(entries.size(), 4u);
  const char* names[] = {"a/b.txt", "../up.txt", "C:/d.txt", "a/link"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, names[i]);
    EXPECT_EQ(entries[i].link, i == 3) << names[i];
  }
}

TEST(ArchiveEntriesTest, AnEmptyArchiveListsNothing) {
  std::vector<pf::ArchiveEntry> entries{{"stale", false}};
  ASSERT_EQ(pf::ListArchiveEntries(Bytes(Zip({})), entries), pf::err::kSuccess);
  EXPECT_TRUE(entries.empty());
}

TEST(ArchiveEntriesTest, BytesThatAreNoArchiveAnswer13) {
  for (const std::string& bytes : {std::string(), std::string("not an archive at all"),
                                   Zip({{"a.txt", "a"}}).substr(0, 20)}) {
    std::vector<pf::ArchiveEntry> entries;
    EXPECT_EQ(pf::ListArchiveEntries(Bytes(bytes), entries), pf::err::kInvalidData) << bytes.size();
  }
}

} // namespace
