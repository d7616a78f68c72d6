#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CCmdLine.h"
#include "support/Globals.h"
#include "tests/app/AppFixture.h"

namespace {

namespace fs = std::filesystem;

class CCmdLineTest : public app_test::AppTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "drive_c" / "Vantix");
    g_strLogFile = L"C:\\Vantix\\instlog.txt";
  }

  CCmdLine Parsed(const std::wstring& line) {
    proxy_.line = line;
    CCmdLine cmd;
    cmd.Parse();
    return cmd;
  }
};

struct SwitchCase {
  const wchar_t* line;
  const wchar_t* name;
  bool present;
  const wchar_t* value;
  int count;
};

TEST_F(CCmdLineTest, SwitchTable) {
  const SwitchCase cases[] = {
      {L"ZELINPLG.EXE /srcdir=c:\\plugins", L"/SRCDIR", true, L"C:\\PLUGINS", 1},
      {L"ZELINPLG.EXE /SRCDIR", L"/SRCDIR", true, L"", 1},
      {L"ZELINPLG.EXE /SRCDIR=", L"/SRCDIR", true, L"", 1},
      {L"ZELINPLG.EXE /SRCDIR=A /SRCDIR=B", L"/SRCDIR", true, L"B", 1},
      {L"ZELINPLG.EXE /FOO SRCDIR=X /", L"/SRCDIR", false, L"", 0},
      {L"ZELINPLG.EXE =/SRCDIR", L"/SRCDIR", false, L"", 0},
      {L"ZELINPLG.EXE /REMOVE=X", L"/REMOVEPROD", false, L"", 1},
      {L"ZELINPLG.EXE /REMOVEPROD", L"/REMOVE", false, L"", 1},
      {L"ZELINPLG.EXE /REMOVE=abc.def", L"/REMOVE", true, L"ABC.DEF", 1},
      {L"ZELINPLG.EXE /UPGRADE", L"/UPGRADE", true, L"", 1},
      {L"ZELINPLG.EXE /ZELSILENTPLG=A=B", L"/ZELSILENTPLG", true, L"A=B", 1},
      {L"ZELINPLG.EXE \"/SRCDIR=C:\\Program Files\\x\"", L"/SRCDIR", true, L"C:\\PROGRAM FILES\\X", 1},
      {L"ZELINPLG.EXE /SRCDIR=\"C:\\a b\" /caller=wi", L"/SRCDIR", true, L"C:\\A B", 2},
      {L"ZELINPLG.EXE /Caller=tarngui /INSTALL /MAINT", L"/CALLER", true, L"TARNGUI", 3},
      {L"\"C:\\Program Files\\Vantix\\ZELINPLG.EXE\" /SRCDIR=d", L"/SRCDIR", true, L"D", 1},
      // The program path is never a switch, even when it looks like one.
      {L"/INSTALL", L"/INSTALL", false, L"", 0},
      {L"", L"/INSTALL", false, L"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line: " << zel::text::ToUtf8(c.line));
    CCmdLine cmd = Parsed(c.line);
    EXPECT_EQ(cmd.IsSwitchPresent(c.name), c.present);
    EXPECT_EQ(cmd.GetSwitchValue(c.name), c.value);
    EXPECT_EQ(cmd.GetCount(), c.count);
  }
}

TEST_F(CCmdLineTest, KnownSwitchesIgnoreCaseButNeedTheSlash) {
  EXPECT_TRUE(CCmdLine::IsKnownSwitch(L"/zelsilentplg"));
  EXPECT_TRUE(CCmdLine::IsKnownSwitch(L"/Dependencies"));
  EXPECT_FALSE(CCmdLine::IsKnownSwitch(L"/"));
  EXPECT_FALSE(CCmdLine::IsKnownSwitch(L"INSTALL"));
  EXPECT_FALSE(CCmdLine::IsKnownSwitch(L"/INSTAL"));
  EXPECT_FALSE(CCmdLine::IsKnownSwitch(L"/INSTALLX"));
}

TEST_F(CCmdLineTest, ConstructorLogsTheWholeCommandLine) {
  Parsed(L"ZELINPLG.EXE  /SRCDIR=%s%d");
  const std::string text = ReadBytes(L"C:\\Vantix\\instlog.txt");
  // The command line is text, never a format: "%s%d" comes through as written.
  EXPECT_NE(text.find("ZELINPLG: Command line : ZELINPLG.EXE  /SRCDIR=%s%d\r\n"), std::string::npos) << text;
}

} // namespace
