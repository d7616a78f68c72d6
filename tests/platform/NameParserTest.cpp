// A name whose directory part comes from the kept parse must come out as the whole name parsed
// afresh, whatever its form: the kept part is only a shortcut.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "platform/posix/NameParser.h"

namespace zel::platform::posix {
namespace {

// Compares two parses field by field. When the first is invalid, only the kinds are compared, so
// the other fields of an invalid parse may differ freely. SCOPED_TRACE adds the input text to
// every failure raised here.
void ExpectSame(const NameParser::Parsed& a, const NameParser::Parsed& b, const std::wstring& text) {
  SCOPED_TRACE(text::ToUtf8(text));
  EXPECT_EQ(a.path.kind, b.path.kind);
  if (a.path.kind == WinPath::Kind::kInvalid) return;
  EXPECT_EQ(a.path.drive, b.path.drive);
  EXPECT_EQ(a.path.server, b.path.server);
  EXPECT_EQ(a.path.share, b.path.share);
  EXPECT_EQ(a.path.components, b.path.components);
  EXPECT_EQ(a.path.trailingSeparator, b.path.trailingSeparator);
  EXPECT_EQ(a.fullPath, b.fullPath);
  EXPECT_EQ(a.lastIsMask, b.lastIsMask);
  EXPECT_EQ(a.namesValid, b.namesValid);
  EXPECT_EQ(a.parentKey, b.parentKey);
}

TEST(NameParser, AKeptDirectoryPartGivesWhatTheWholeNameGives) {
  // Relative and drive-relative entries in the list below, such as rel\x, ..\x, \x\y and C:x\y,
  // depend on this base. The second argument is passed as it stands.
  const NameParser parser(WinPath::Parse(L"C:\\Work\\Here"), 8);
  // Neighbouring entries share the directory part C:\a but differ in case, separators, dots,
  // trailing spaces, wildcards, bad characters and long components. The UNC, device and relative
  // forms follow.
  const std::wstring texts[] = {
      L"C:\\a\\b",
      L"c:/a/B.txt",
      L"C:\\a\\\\b",
      L"C:\\x",
      L"C:\\a.\\b",
      L"C:\\a..\\b",
      L"C:\\a\\..\\b",
      L"C:\\..\\..\\b",
      L"C:\\a\\.\\b",
      L"C:\\a\\b.",
      L"C:\\a\\b. .",
      L"C:\\a\\...",
      L"C:\\a\\..",
      L"C:\\a\\.",
      L"C:\\a\\",
      L"C:\\a\\*.*",
      L"C:\\a\\b?.",
      L"C:\\a*\\b",
      L"C:\\bad|dir\\x",
      L"C:\\a\\b:c",
      L"C:\\toolongname\\x",
      L"C:\\a\\toolongname",
      L"\\\\srv\\share\\x",
      L"\\\\srv\\share\\d\\x",
      L"\\\\srv\\x",
      L"\\\\?\\C:\\x\\y",
      L"\\\\?\\UNC\\s\\sh\\f",
      L"\\\\.\\pipe\\x",
      L"rel\\x",
      L"..\\x",
      L"\\x\\y",
      L"C:x\\y",
      L"D:rel\\y",
      L"C:\\a\\ b",
      L"C:\\a\\b ",
      L"x",
  };
  // The second round repeats every name after the first has run, so Parse can draw on whatever it
  // kept from earlier names. Each result must still equal a fresh ParseWhole.
  for (int round = 0; round < 2; ++round)
    for (const std::wstring& text : texts) ExpectSame(parser.Parse(text), parser.ParseWhole(text), text);
}

} // namespace
} // namespace zel::platform::posix
