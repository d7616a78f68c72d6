#include "platform/Wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel::platform::wildcard {
namespace {

using Names = std::vector<std::wstring>;

struct MaskCase {
  const wchar_t* pattern;
  const wchar_t* internal;
  Names matches;
};

// The names a search returns from `directory`; "." and ".." are matched as if both were ".", as the
// file system does.
Names Search(const std::wstring& pattern, const Names& directory) {
  const std::wstring internal = RewriteMask(pattern);
  Names out;
  for (const std::wstring& name : directory) {
    const std::wstring subject = name == L".." ? L"." : name;
    if (MatchInternal(internal, subject)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void CheckTable(const std::vector<MaskCase>& table, const Names& directory) {
  for (MaskCase c : table) {
    SCOPED_TRACE(testing::Message() << "pattern: [" << c.pattern << "]");
    EXPECT_EQ(RewriteMask(c.pattern), c.internal);
    std::sort(c.matches.begin(), c.matches.end());
    EXPECT_EQ(Search(c.pattern, directory), c.matches);
  }
}

TEST(WildcardTest, DirectoryOfDotsTable) {
  const Names directory = {L"..a", L"..a.a", L".a", L".a..a", L".a.a", L".aaa", L"a", L"a..a",
                           L"a.a", L"a.a.a", L"aa", L"aaa",   L"aaaa", L" .a",  L".", L".."};
  const Names all = {L"a",   L"aa",   L"aaa",  L"aaaa",  L"a.a",   L"a..a", L"a.a.a", L".a",
                     L"..a", L".aaa", L".a.a", L"..a.a", L".a..a", L" .a",  L".",     L".."};
  const Names allButDots(all.begin(), all.end() - 2);
  const std::vector<MaskCase> table = {
      {L"*", L"*", all},
      {L"*.*", L"*\"*", all},
      {L"*.*.*", L"*\"*\"*", all},
      {L"*.", L"<", {L"a", L"aa", L"aaa", L"aaaa", L".", L".."}},
      {L"*..", L"<", {L"a", L"aa", L"aaa", L"aaaa", L".", L".."}},
      {L"**.", L"*<", all},
      {L"*. ", L"*", all},
      {L"a*.", L"a<", {L"a", L"aa", L"aaa", L"aaaa"}},
      {L"*.a", L"*.a", {L"a.a", L"a..a", L"a.a.a", L".a", L"..a", L".a.a", L"..a.a", L".a..a", L" .a"}},
      {L"*..*", L"*.\"*", {L"a..a", L"..a", L"..a.a", L".a..a", L".", L".."}},
      {L".*", L"\"*", {L".a", L"..a", L".aaa", L".a.a", L"..a.a", L".a..a", L".", L".."}},
      {L"..*", L".\"*", {L"..a", L"..a.a", L".", L".."}},
      {L".*.", L"\"<", {L".a", L".aaa", L".", L".."}},
      {L"*aa*", L"*aa*", {L"aa", L"aaa", L"aaaa", L".aaa"}},
      {L"aa*.", L"aa<", {L"aa", L"aaa", L"aaaa"}},
      {L"aa.*", L"aa\"*", {L"aa"}},
      {L"aa*.*", L"aa*\"*", {L"aa", L"aaa", L"aaaa"}},
      {L"?", L">", {L"a", L".", L".."}},
      {L"??.", L">>", {L"a", L"aa", L".", L".."}},
      {L"???.", L">>>", {L"a", L"aa", L"aaa", L".", L".."}},
      {L"?.??.", L">\">>", {L"a", L"a.a", L".a", L" .a", L".", L".."}},
      {L"aa? ", L"aa>", {L"aa", L"aaa"}},
      {L"* .a", L"* .a", {L" .a"}},
      {L"*a ", L"*a", allButDots},
      {L". *", L". *", {}},
      {L"a* a", L"a* a", {}},
  };
  CheckTable(table, directory);
}

TEST(WildcardTest, InstallerNamesTable) {
  const Names directory = {L"MRI.dll",   L"mri_x.txt",   L"Mrix",      L"Readme", L"readme.txt",
                           L"setup.exe", L"data.tar.gz", L"page.html", L"x"};
  const std::vector<MaskCase> table = {
      {L"MRI*", L"MRI*", {L"MRI.dll", L"mri_x.txt", L"Mrix"}},
      {L"mri*.*", L"mri*\"*", {L"MRI.dll", L"mri_x.txt", L"Mrix"}},
      {L"*.txt", L"*.txt", {L"mri_x.txt", L"readme.txt"}},
      {L"*.", L"<", {L"Mrix", L"Readme", L"x"}},
      {L"read*.", L"read<", {L"Readme"}},
      {L"*.gz", L"*.gz", {L"data.tar.gz"}},
      {L"*.htm", L"*.htm", {}},
      {L"????.*", L">>>>\"*", {L"MRI.dll", L"Mrix", L"data.tar.gz", L"page.html", L"x"}},
      {L"?????", L">>>>>", {L"Mrix", L"x"}},
      {L"*.tar.*", L"*.tar\"*", {L"data.tar.gz"}},
      {L"*", L"*", directory},
  };
  CheckTable(table, directory);
}

TEST(WildcardTest, DetectsWildcards) {
  for (const wchar_t* mask : {L"*", L"a?", L"<", L"x>"}) EXPECT_TRUE(HasWildcard(mask)) << mask;
  for (const wchar_t* name : {L"plain.txt", L"a.b.c", L"\"quoted\""}) EXPECT_FALSE(HasWildcard(name)) << name;
}

TEST(WildcardTest, MatchesWholePathsWithoutRegardToCase) {
  EXPECT_TRUE(Matches(L"c:\\program files\\*", L"C:\\Program Files\\Vantix\\x.dll"));
  EXPECT_TRUE(Matches(L"*\\REGEDIT.EXE*", L"C:\\Windows\\regedit.exe /S x.reg"));
  EXPECT_FALSE(Matches(L"C:\\Program Files\\*", L"D:\\Program Files\\x"));
}

TEST(WildcardTest, LongNamesStayLinear) {
  // An automaton, not backtracking: a mask with many stars against a long near-miss name.
  const std::wstring name(5000, L'a');
  std::wstring mask;
  for (int i = 0; i < 100; ++i) mask += L"*a";
  mask += L"b";
  EXPECT_FALSE(Matches(mask, name));
  EXPECT_TRUE(Matches(mask.substr(0, mask.size() - 1), name));
}

} // namespace
} // namespace zel::platform::wildcard
