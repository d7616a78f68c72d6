// The ANSI code page of the machine root (registry value ACP), conversions with it, and the clock.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zel::platform;
namespace cp = zel::codepage;

class AnsiCodePageTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(machine_.Root().empty()); }
  void SetAcp(std::uint32_t type, const std::vector<std::uint8_t>& data) {
    pf::RegKey key = 0;
    ASSERT_EQ(sys_.regCreateKey(pf::kHkeyLocalMachine,
                                 L"System\\CurrentControlSet\\Control\\Nls\\CodePage",
                                 pf::kKeyAllAccess, key, nullptr),
              0u);
    ASSERT_EQ(sys_.regSetValue(key, L"ACP", type, data), 0u);
    sys_.regCloseKey(key);
  }
  static std::vector<std::uint8_t> Sz(const std::wstring& s) { return zel::text::ToUtf16Le(s + L'\0'); }

  zel::test::TestMachine machine_{"zel-codepage"};
  pf::posix::PosixPlatform& sys_ = machine_.Posix();
};

TEST_F(AnsiCodePageTest, DefaultsTo1252) { EXPECT_EQ(sys_.ansiCodePage(), 1252u); }

TEST_F(AnsiCodePageTest, ReadsTheRegistryValue) {
  struct Case {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {pf::kRegSz, Sz(L"932"), 932},
      {pf::kRegSz, Sz(L"1251"), 1251},
      {pf::kRegDword, {0xE4, 0x04, 0, 0}, 1252},  // 1252 as a DWORD
      {pf::kRegDword, {0xB5, 0x03, 0, 0}, 949},   // 949 as a DWORD
      {pf::kRegSz, Sz(L"99999"), 1252},           // unknown to the converter
      {pf::kRegSz, Sz(L"abc"), 1252},
      {pf::kRegBinary, {0xA4, 0x03}, 1252},
  };
  for (const Case& c : cases) {
    SetAcp(c.type, c.data);
    EXPECT_EQ(sys_.ansiCodePage(), c.expected) << "type " << c.type;
  }
}

TEST(CodePage, DoubleByteTextConvertsBothWays) {
  const std::wstring text = L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb A\u6f22\u5b57";
  const std::string bytes = "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b A\x8a\xbf\x8e\x9a";
  bool usedDefault = true;
  EXPECT_EQ(cp::FromWide(932, text, &usedDefault), bytes);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(cp::ToWide(932, bytes), text);
}

TEST(CodePage, UnconvertibleCharactersBecomeTheDefaultCharacter) {
  bool usedDefault = false;
  EXPECT_EQ(cp::FromWide(1252, L"a\u6f22b\u20ac", &usedDefault), "a?b\x80");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(cp::FromWide(932, L"\u00e9\u30a4"), "?\x83\x43");
  EXPECT_EQ(cp::FromWide(4242, L"caf\u00e9"), "caf\xe9"); // an unknown code page converts as 1252
}

TEST(CodePage, BytesWithoutACharacter) {
  EXPECT_EQ(cp::ToWide(1252, "\x81\x8d\x80"), L"\u0081\u008d\u20ac");
  // The five undefined 1252 bytes come back as they went.
  const std::string undefined = "\x81\x8d\x8f\x90\x9d";
  bool usedDefault = true;
  EXPECT_EQ(cp::FromWide(1252, cp::ToWide(1252, undefined), &usedDefault), undefined);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(cp::FromWide(932, L"\u0081"), "?");
  EXPECT_EQ(cp::ToWide(932, "A\x83"), L"A\uFFFD"); // a lead byte without its trail byte
}

TEST(LocalTime, IsTheHostsLocalTime) {
  zel::test::TempDir root("zel-clock");
  ASSERT_FALSE(root.Path().empty());
  pf::LocalTime t;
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
  tm.tm_isdst = -1;
  std::time_t back = std::mktime(&tm);
  EXPECT_GE(back, before);
  EXPECT_LE(back, after);
}

} // namespace
