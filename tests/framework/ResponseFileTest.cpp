/*
 * Checks the response-file reader. Parse splits text into entries by their first word. NextOf
 * hands a caller the earliest entry of one kind not yet marked used, and Unused lists whatever no
 * reader took, in file order. A signon line that carries a password keeps it in rest but shows it
 * masked in text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/headless/ResponseFile.h"

namespace zel::fw::headless {
namespace {

TEST(ResponseFileTest, ReadsKindsInFileOrderAndSkipsCommentsAndBlankLines) {
  ResponseFile file;
  file.Parse("\xEF\xBB\xBF# answers\r\n\r\n  MessageBox  yes  Do you want\r\npage next\nmessagebox ok\n   # "
             "indented comment\n");
  // The kind matches without case; rest drops the spaces after the kind but keeps the double space
  // inside.
  ResponseFile::Entry* first = file.NextOf(L"messagebox");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->line, 3);
  EXPECT_EQ(first->rest, L"yes  Do you want");
  // NextOf moves past an entry only once it is marked used, and the reader marks it itself.
  first->used = true;
  ResponseFile::Entry* second = file.NextOf(L"messagebox");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->line, 5);
  second->used = true;
  EXPECT_EQ(file.NextOf(L"messagebox"), nullptr);
  // Other kinds wait for their own readers and count as unused until then.
  ASSERT_EQ(file.Unused().size(), 1u);
  EXPECT_EQ(file.Unused()[0]->text, L"page next");
  EXPECT_EQ(file.Unused()[0]->line, 4);
}

// What reports show of a signon line: the password masked, anything else as written.
TEST(ResponseFileTest, ASignonLineIsShownWithItsPasswordMasked) {
  ResponseFile file;
  file.Parse("SIGNON  tarnuser  /DEFAULT\nsignon user  two  words\nsignon cancel\n");
  const std::vector<const ResponseFile::Entry*> entries = file.Unused();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->text, L"SIGNON  tarnuser  /DEFAULT");
  EXPECT_EQ(entries[1]->text, L"signon user ********");
  EXPECT_EQ(entries[1]->rest, L"user  two  words");
  EXPECT_EQ(entries[2]->text, L"signon cancel");
}

TEST(ResponseFileTest, AMissingFileIsAnError) {
  ResponseFile file;
  std::wstring error;
  EXPECT_FALSE(file.Load("/nonexistent/zel-responses", error));
  EXPECT_NE(error.find(L"/nonexistent/zel-responses"), std::wstring::npos);
}

TEST(ResponseFileTest, SplitsTheFirstWordFromTheRest) {
  std::wstring word, rest;
  SplitFirstWord(L"  retry\t not enough  space ", word, rest);
  EXPECT_EQ(word, L"retry");
  EXPECT_EQ(rest, L"not enough  space");
  SplitFirstWord(L"ok", word, rest);
  EXPECT_EQ(word, L"ok");
  EXPECT_EQ(rest, L"");
}

} // namespace
} // namespace zel::fw::headless
