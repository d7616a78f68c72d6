#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

namespace zel::platform {
namespace {

using Kind = WinPath::Kind;

struct ParseCase {
  const wchar_t* text;
  Kind kind;
  wchar_t drive;
  const wchar_t* root; // Root() for absolute forms
  std::size_t components;
  bool trailing;
};

TEST(WinPathTest, ParsesEveryForm) {
  const ParseCase cases[] = {
      {L"C:\\a\\b", Kind::kAbsolute, L'C', L"C:", 2, false},
      {L"d:/a/b/", Kind::kAbsolute, L'D', L"D:", 2, true},
      {L"C:\\", Kind::kAbsolute, L'C', L"C:", 0, false},
      {L"C:", Kind::kDriveRelative, L'C', L"C:", 0, false},
      {L"c:dir\\x", Kind::kDriveRelative, L'C', L"C:", 2, false},
      {L"\\dir\\x", Kind::kRootRelative, 0, L"", 2, false},
      {L"dir\\\\x\\", Kind::kRelative, 0, L"", 2, true},
      {L"\\\\Server\\Share\\d\\f", Kind::kUnc, 0, L"\\\\Server\\Share", 2, false},
      {L"//Server/Share", Kind::kUnc, 0, L"\\\\Server\\Share", 0, false},
      {L"\\\\?\\C:\\a", Kind::kAbsolute, L'C', L"C:", 1, false},
      {L"\\\\?\\UNC\\srv\\sh\\a", Kind::kUnc, 0, L"\\\\srv\\sh", 1, false},
      {L"", Kind::kInvalid, 0, L"", 0, false},
      {L"\\\\Server", Kind::kInvalid, 0, L"", 0, false},
      {L"\\\\Server\\", Kind::kInvalid, 0, L"", 0, false},
      {L"\\\\.\\COM1", Kind::kInvalid, 0, L"", 0, false},
      {L"\\\\?\\relative", Kind::kInvalid, 0, L"", 0, false},
      {L"\\\\?\\", Kind::kInvalid, 0, L"", 0, false},
      {L"//?/", Kind::kInvalid, 0, L"", 0, false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "path: " << c.text);
    // From a buffer without a terminator, so that a read past the end shows under ASan.
    const std::vector<wchar_t> exact(c.text, c.text + std::wcslen(c.text));
    WinPath p = WinPath::Parse(std::wstring_view(exact.data(), exact.size()));
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.Root(), c.root);
    EXPECT_EQ(p.components.size(), c.components);
    EXPECT_EQ(p.trailingSeparator, c.trailing);
  }
}

struct AbsoluteCase {
  const wchar_t* base;
  const wchar_t* text;
  const wchar_t* expected; // ToString(), or nullptr for kInvalid
  bool trailing;
};

TEST(WinPathTest, MakesAbsoluteAndNormalises) {
  const wchar_t* cwd = L"C:\\Work\\Dir";
  const wchar_t* share = L"\\\\Srv\\Share\\d";
  const AbsoluteCase cases[] = {
      {cwd, L"C:\\a\\b", L"C:\\a\\b", false},
      {cwd, L"c:/a//b/", L"C:\\a\\b", true},
      {cwd, L"x.txt", L"C:\\Work\\Dir\\x.txt", false},
      {cwd, L".", L"C:\\Work\\Dir", false},
      {cwd, L"..\\x", L"C:\\Work\\x", false},
      {cwd, L"\\x", L"C:\\x", false},
      {cwd, L"C:x", L"C:\\Work\\Dir\\x", false},
      {cwd, L"D:x", L"D:\\x", false},
      {cwd, L"C:", L"C:\\Work\\Dir", false},
      // ".." stops at the drive or share root.
      {cwd, L"C:\\..\\..\\x", L"C:\\x", false},
      {cwd, L"..\\..\\..\\..\\..\\x", L"C:\\x", false},
      {cwd, L"\\\\Srv\\Share\\..\\..\\x", L"\\\\Srv\\Share\\x", false},
      {cwd, L"C:\\a\\..", L"C:\\", false},
      {cwd, L"C:\\a\\.", L"C:\\a", false},
      {cwd, L"C:\\a\\..\\", L"C:\\", false},
      // Inner components lose one trailing dot; the last keeps what it has.
      {cwd, L"C:\\a.\\b", L"C:\\a\\b", false},
      {cwd, L"C:\\a..\\b", L"C:\\a..\\b", false},
      {cwd, L"C:\\a \\b", L"C:\\a \\b", false},
      {cwd, L"C:\\a\\b.", L"C:\\a\\b.", false},
      {cwd, L"C:\\a\\*.", L"C:\\a\\*.", false},
      {cwd, L"C:\\a\\b.\\", L"C:\\a\\b", true},
      // A last component of nothing but dots and blanks is no name.
      {cwd, L"C:\\a\\...", L"C:\\a", true},
      {cwd, L"C:\\a\\ ", L"C:\\a", true},
      // ... also when ".." leaves such a component last: it never names the directory holding it.
      {cwd, L"C:\\...\\x\\..", L"C:\\", false},
      {cwd, L"C:\\a\\ \\x\\..", L"C:\\a", true},
      {cwd, L"C:\\a\\. .\\.", L"C:\\a", true},
      {share, L"\\x", L"\\\\Srv\\Share\\x", false},
      {share, L"x", L"\\\\Srv\\Share\\d\\x", false},
      {share, L"..\\..\\..", L"\\\\Srv\\Share\\", false},
      {share, L"C:x", L"C:\\x", false},
      {cwd, L"\\\\Srv", nullptr, false},
      {L"relative", L"x", nullptr, false},
  };
  for (const AbsoluteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "base: " << c.base << " path: " << c.text);
    WinPath p = WinPath::Parse(c.text).MakeAbsolute(WinPath::Parse(c.base));
    if (!c.expected) {
      EXPECT_EQ(p.kind, Kind::kInvalid);
      continue;
    }
    ASSERT_TRUE(p.IsAbsolute());
    EXPECT_EQ(p.ToString(), c.expected);
    EXPECT_EQ(p.trailingSeparator, c.trailing);
  }
}

TEST(WinPathTest, StripsTrailingDotsAndBlanks) {
  EXPECT_EQ(StripTrailingDotsAndBlanks(L"name. ."), L"name");
  EXPECT_EQ(StripTrailingDotsAndBlanks(L"a.b"), L"a.b");
  EXPECT_EQ(StripTrailingDotsAndBlanks(L" .."), L"");
}

TEST(WinPathTest, ValidatesNames) {
  EXPECT_TRUE(IsValidName(L"Program Files (x86)", false));
  EXPECT_TRUE(IsValidName(L"*.t?t", true));
  for (const wchar_t* bad : {L"a:b", L"a\"b", L"a|b", L"a\tb", L"a*", L"a?", L"a<", L"a>"})
    EXPECT_FALSE(IsValidName(bad, false)) << bad;
  EXPECT_FALSE(IsValidName(L"a|*", true));
}

} // namespace
} // namespace zel::platform
