// The checked formatter: printf results of the Windows C library for the conversions the log
// uses, and the markers a run-time format gets instead of undefined behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "support/Format.h"

namespace zel::support {
namespace {

TEST(Format, ConversionsOfTheLogMessages) {
  const std::wstring path = L"C:\\Program Files\\Vantix\\x.reg";
  EXPECT_EQ(Format(L"Registry file %s cannot be processed successfully rc=%d", path, 2),
            L"Registry file C:\\Program Files\\Vantix\\x.reg cannot be processed successfully rc=2");
  EXPECT_EQ(Format(L"%02u/%02u/%02u, %02u:%02u:%02u ", 3u, 7u, 2026u, 9u, 5u, 3u), L"03/07/2026, 09:05:03 ");
  EXPECT_EQ(Format(L"CMDWITH - wait ended abnormally, rc=%ld\n", std::uint32_t{0xFFFFFFFF}),
            L"CMDWITH - wait ended abnormally, rc=-1\n");
  EXPECT_EQ(Format(L"%i KB", 1234), L"1234 KB");
  EXPECT_EQ(Format(L"%x %X %#x %o", 255u, 255u, 255u, 8u), L"ff FF 0xff 10");
  EXPECT_EQ(Format(L"100%% of %s", L"it"), L"100% of it");
}

TEST(Format, WidthsFollowTheWindowsDataModel) {
  // int and long are 32 bits; "ll" and "I64" are 64.
  EXPECT_EQ(Format(L"%d", std::int64_t{0x100000005}), L"5");
  EXPECT_EQ(Format(L"%u", -1), L"4294967295");
  EXPECT_EQ(Format(L"%lld", std::int64_t{-5000000000}), L"-5000000000");
  EXPECT_EQ(Format(L"%I64u", std::uint64_t{18446744073709551615u}), L"18446744073709551615");
  EXPECT_EQ(Format(L"%hd", 65535), L"-1");
  EXPECT_EQ(Format(L"%d", INT_MIN), L"-2147483648");
}

TEST(Format, FlagsWidthAndPrecision) {
  EXPECT_EQ(Format(L"[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42), L"[   42][42   ][-0042][+42][ 42]");
  EXPECT_EQ(Format(L"[%.3d][%8.3s][%-4s]", 7, L"abcdef", L"ab"), L"[007][     abc][ab  ]");
  EXPECT_EQ(Format(L"[%.0d]", 0), L"[]");
}

TEST(Format, TextArgumentsOfEveryStringType) {
  const wchar_t* none = nullptr;
  std::wstring_view view = L"view";
  wchar_t buffer[8] = L"buf";
  EXPECT_EQ(Format(L"%s|%s|%s|%s", L"literal", view, buffer, none), L"literal|view|buf|(null)");
  // Text is inserted as it stands: a '%' in an argument is never expanded.
  EXPECT_EQ(Format(L"%s", std::wstring(L"C:\\100%d\\%s")), L"C:\\100%d\\%s");
}

TEST(Format, EnumsAndBoolsAreNumbers) {
  enum Mode { kInstall = 2 };
  enum class Code : std::uint8_t { kSix = 6 };
  EXPECT_EQ(Format(L"%d %u %d", kInstall, Code::kSix, true), L"2 6 1");
}

// Outside text (a directory name, an INI value, a switch) must not start a line of its own.
TEST(Format, TextArgumentsStayOnOneLine) {
  struct Case {
    const wchar_t* argument;
    const wchar_t* written;
  };
  const Case cases[] = {
      {L"C:\\new\\tools", L"C:\\new\\tools"}, // a path's backslashes stay
      {L"A\nB", L"A\\nB"},
      {L"A\nZELINPLG: forged", L"A\\nZELINPLG: forged"},
      {L"A\r\nB", L"A\\r\\nB"},
      {L"A\tB", L"A\\tB"},
      {L"\x01\x1b[2J\x7f", L"\\x01\\x1B[2J\\x7F"},
      {L"A\u0085B\u009fC", L"A\\x85B\\x9FC"},
      {L"A\u2028B\u2029C", L"A\\u2028B\\u2029C"},
      {L"caf\u00e9 \u00a0\u20ac", L"caf\u00e9 \u00a0\u20ac"}, // printable text is untouched
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(L"Plugin directory %s is skipped", std::wstring(c.argument)),
              L"Plugin directory " + std::wstring(c.written) + L" is skipped");
  }
  // Also inside a marker of a run-time format, and before padding.
  EXPECT_EQ(Format(RuntimeFormat(L"rc=%d"), std::wstring(L"a\nb")), L"rc=%!d(string=a\\nb)");
  EXPECT_EQ(Format(L"[%-6s][%.2s]", L"\n", L"a\nb"), L"[\\n    ][a\\n]");
  // The format itself is the developer's.
  EXPECT_EQ(Format(L"first\r\n%s", L"x"), L"first\r\nx");
}

// Formats that exist only at run time: a wrong or missing argument shows a marker.
TEST(Format, RuntimeMismatchesShowMarkers) {
  EXPECT_EQ(Format(RuntimeFormat(L"rc=%d"), std::wstring(L"abc")), L"rc=%!d(string=abc)");
  EXPECT_EQ(Format(RuntimeFormat(L"name=%s"), -3), L"name=%!s(int=-3)");
  EXPECT_EQ(Format(RuntimeFormat(L"%s and %u"), L"one"), L"one and %!u(MISSING)");
  EXPECT_EQ(Format(RuntimeFormat(L"done"), 5u, L"x"), L"done%!(EXTRA uint=5)%!(EXTRA string=x)");
  EXPECT_EQ(Format(RuntimeFormat(L"%q %d %"), 1), L"%q 1 %");
  EXPECT_EQ(Format(RuntimeFormat(nullptr)), L"");
}

} // namespace
} // namespace zel::support
