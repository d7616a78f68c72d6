// The ANSI code page of the machine root (registry value ACP), conversions with it, and the clock.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FaultPlatform.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zel::platform;
namespace cp = zel::codepage;

// Each test gets a machine root of its own; SetUp stops the test before any registry call if the
// root could not be made.
class AnsiCodePageTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(machine_.Root().empty()); }
  // Writes ACP under the machine's HKLM code-page key with the given type and raw bytes, creating
  // the key when needed; an ASSERT failing here returns only from this void helper, not from the
  // calling test.
  void SetAcp(std::uint32_t type, const std::vector<std::uint8_t>& data) {
    pf::RegKey key = 0;
    ASSERT_EQ(sys_.regCreateKey(pf::kHkeyLocalMachine, L"System\\CurrentControlSet\\Control\\Nls\\CodePage",
                                pf::kKeyAllAccess, key, nullptr),
              0u);
    ASSERT_EQ(sys_.regSetValue(key, L"ACP", type, data), 0u);
    EXPECT_EQ(sys_.regCloseKey(key), 0u);
  }
  // Registry string data is UTF-16LE with its terminating zero counted, so the wide text gets an
  // explicit L'\0' before it is converted.
  static std::vector<std::uint8_t> Sz(const std::wstring& s) { return zel::text::ToUtf16Le(s + L'\0'); }

  zel::test::TestMachine machine_{"zel-codepage"};
  pf::posix::PosixPlatform& sys_ = machine_.Posix();
};

// With no ACP value written, the machine answers 1252.
TEST_F(AnsiCodePageTest, DefaultsTo1252) { EXPECT_EQ(sys_.ansiCodePage(), 1252u); }

TEST_F(AnsiCodePageTest, ReadsTheRegistryValue) {
  struct Case {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::uint32_t expected;
  };
  // The cases run in order on one machine, each overwriting the same ACP value. A string that is
  // not a number, a code page the converter lacks, and a REG_BINARY value all fall back to 1252
  // instead of failing.
  const Case cases[] = {
      {pf::kRegSz, Sz(L"932"), 932},
      {pf::kRegSz, Sz(L"1251"), 1251},
      {pf::kRegDword, {0xE4, 0x04, 0, 0}, 1252}, // 1252 as a DWORD
      {pf::kRegDword, {0xB5, 0x03, 0, 0}, 949},  // 949 as a DWORD
      {pf::kRegSz, Sz(L"99999"), 1252},          // unknown to the converter
      {pf::kRegSz, Sz(L"abc"), 1252},
      {pf::kRegBinary, {0xA4, 0x03}, 1252},
  };
  for (const Case& c : cases) {
    SetAcp(c.type, c.data);
    EXPECT_EQ(sys_.ansiCodePage(), c.expected) << "type " << c.type;
  }
}

// The conversions of the back end, through the interface.
class CodePageTest : public ::testing::Test {
protected:
  // Returns whatever bytes were produced even when the call fails, after a non-fatal failure is
  // recorded; usedDefault is passed through so a test can see whether a character was replaced.
  std::string FromWide(std::uint32_t codePage, std::wstring_view text, bool* usedDefault = nullptr) {
    std::string bytes;
    EXPECT_EQ(sys_.wideCharToMultiByte(codePage, text, bytes, usedDefault), 0u) << codePage;
    return bytes;
  }
  std::wstring ToWide(std::uint32_t codePage, std::string_view bytes) {
    std::wstring text;
    EXPECT_EQ(sys_.multiByteToWideChar(codePage, bytes, text), 0u) << codePage;
    return text;
  }

  zel::test::TestMachine machine_{"zel-codepage"};
  pf::posix::PosixPlatform& sys_ = machine_.Posix();
};

// usedDefault starts true, so its being false afterwards shows that the conversion cleared it.
TEST_F(CodePageTest, DoubleByteTextConvertsBothWays) {
  const std::wstring text = L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb A\u6f22\u5b57";
  const std::string bytes = "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b A\x8a\xbf\x8e\x9a";
  bool usedDefault = true;
  EXPECT_EQ(FromWide(932, text, &usedDefault), bytes);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(ToWide(932, bytes), text);
}

TEST_F(CodePageTest, UnconvertibleCharactersBecomeTheDefaultCharacter) {
  bool usedDefault = false;
  // A character 1252 lacks becomes '?' and sets usedDefault, while U+20AC is in 1252 and converts
  // to a byte of its own.
  EXPECT_EQ(FromWide(1252, L"a\u6f22b\u20ac", &usedDefault), "a?b\x80");
  EXPECT_TRUE(usedDefault);
  // Without the pointer the same replacement still happens: U+00E9 has no byte in 932.
  EXPECT_EQ(FromWide(932, L"\u00e9\u30a4"), "?\x83\x43");
}

TEST_F(CodePageTest, BytesWithoutACharacter) {
  // 0x81 and 0x8D have no character in 1252, yet they read as the control code points of the same
  // value instead of failing.
  EXPECT_EQ(ToWide(1252, "\x81\x8d\x80"), L"\u0081\u008d\u20ac");
  // The five undefined 1252 bytes come back as they went.
  const std::string undefined = "\x81\x8d\x8f\x90\x9d";
  bool usedDefault = true;
  // Reading the undefined bytes and writing them back gives the same bytes with no default used,
  // so the byte-to-code-point mapping reverses exactly.
  EXPECT_EQ(FromWide(1252, ToWide(1252, undefined), &usedDefault), undefined);
  EXPECT_FALSE(usedDefault);
  // That reverse mapping belongs to 1252 only: in 932, U+0081 has no byte and becomes '?'.
  EXPECT_EQ(FromWide(932, L"\u0081"), "?");
  EXPECT_EQ(ToWide(932, "A\x83"), L"A\uFFFD"); // a lead byte without its trail byte
}

// As on Windows, a code page the machine does not have is an invalid parameter both ways.
TEST_F(CodePageTest, UnknownCodePageIsAnInvalidParameter) {
  EXPECT_FALSE(sys_.isValidCodePage(4242));
  EXPECT_TRUE(sys_.isValidCodePage(1252));
  // Both outputs start non-empty, so the test shows that a failing call clears them rather than
  // leaving old content.
  std::string bytes = "old";
  std::wstring text = L"old";
  EXPECT_EQ(sys_.wideCharToMultiByte(4242, L"caf\u00e9", bytes, nullptr), pf::err::kInvalidParameter);
  EXPECT_EQ(sys_.multiByteToWideChar(4242, "caf\xe9", text), pf::err::kInvalidParameter);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(text, L"");
}

// Callers without a way to report a failure keep the ASCII characters, each other one replaced.
TEST_F(CodePageTest, FailedConversionKeepsTheAsciiCharacters) {
  // The rule fails every call of every name with kNotEnoughMemory, and the override makes the cp::
  // helpers go through the fault layer.
  pf::FaultPlatform faults(sys_);
  faults.AddRule({L"*", L"*", 0, pf::err::kNotEnoughMemory});
  pf::PlatformOverride use(faults);
  pf::ErrorCode error = 0;
  // Each non-ASCII character is replaced one for one, é and the CJK character each by one '?', and
  // the error goes to the out pointer.
  EXPECT_EQ(cp::FromWideOrAscii(1252, L"caf\u00e9 \u6f22", &error), "caf? ?");
  EXPECT_EQ(error, pf::err::kNotEnoughMemory);
  // In the wide direction a non-ASCII byte becomes U+FFFD instead.
  EXPECT_EQ(cp::ToWideOrAscii(1252, "caf\xe9!", &error), L"caf\uFFFD!");
  EXPECT_EQ(error, pf::err::kNotEnoughMemory);
  // With the rules cleared the real conversion runs again, and error is set to 0 rather than left
  // at the last failure.
  faults.ClearRules();
  EXPECT_EQ(cp::ToWideOrAscii(1252, "caf\xe9!", &error), L"caf\u00e9!");
  EXPECT_EQ(error, 0u);
}

TEST(LocalTime, IsTheHostsLocalTime) {
  zel::test::TempDir root("zel-clock");
  ASSERT_FALSE(root.Path().empty());
  pf::LocalTime t;
  // before and after bracket the platform's whole lifetime inside the braces, so the time it
  // reports must fall between them.
  std::time_t before = std::time(nullptr);
  {
    pf::posix::PosixPlatform sys(root.Path());
    t = sys.localTime();
  }
  std::time_t after = std::time(nullptr);
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // -1 lets mktime decide whether daylight saving applies, so the round trip holds in either
  // season.
  tm.tm_isdst = -1;
  std::time_t back = std::mktime(&tm);
  // mktime reads the fields as the host's local time, so back lying in [before, after] shows the
  // platform reports host local time to the second.
  EXPECT_GE(back, before);
  EXPECT_LE(back, after);
}

} // namespace
