// Clogger lines, byte for byte, written through a real machine root with a fixed clock and a
// chosen ANSI code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FaultPlatform.h"
#include "platform/ProxyPlatform.h"
#include "support/Clogger.h"
#include "support/Globals.h"
#include "tests/common/MachineRootFixture.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zel::platform;

// 7 March 2026, 09:05:03, and a code page the test chooses.
class FixedClockPlatform : public pf::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  pf::LocalTime localTime() override { return {2026, 3, 7, 9, 5, 3}; }
  std::uint32_t ansiCodePage() override { return codePage; }
  std::uint32_t codePage = 1252;
};

class CloggerTest : public zel::test::MachineRootTest {
protected:
  CloggerTest() : MachineRootTest("zel-clogger") {}
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "drive_c" / "Vantix");
    g_strLogFile = L"C:\\Vantix\\instlog.txt";
  }

  fs::path HostLog() const { return root_ / "drive_c" / "Vantix" / "instlog.txt"; }
  std::string LogBytes() const { return ReadBytes(L"C:\\Vantix\\instlog.txt"); }

  FixedClockPlatform fixed_{Base()};
  pf::PlatformOverride override_{fixed_};
};

TEST_F(CloggerTest, WritesTheLineFormatAndCreatesTheFile) {
  Clogger log;
  EXPECT_EQ(log.Log(L"Command line : %s", std::wstring(L"ZELINPLG.EXE /SILENT")), 0);
  log.Log(L"Execution failed for %s rc = %d", L"C:\\p.exe", 2);
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 ZELINPLG: Command line : ZELINPLG.EXE /SILENT\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: Execution failed for C:\\p.exe rc = 2\r\n");
}

TEST_F(CloggerTest, EmptyOrNullComponentLeavesOutTheColon) {
  Clogger(L"").Log(L"first");
  Clogger(nullptr).Log(L"second");
  Clogger(L"SETUP").Log(L"third");
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 first\r\n"
                        "03/07/2026, 09:05:03 second\r\n"
                        "03/07/2026, 09:05:03 SETUP: third\r\n");
}

// The file is opened for every line: text another program adds in between stays, nothing is
// truncated, and the next line lands after it.
TEST_F(CloggerTest, AppendsToWhatIsThereEachTime) {
  { std::ofstream(HostLog(), std::ios::binary) << "from setup\r\n"; }
  Clogger log;
  log.Log(L"one");
  { std::ofstream(HostLog(), std::ios::binary | std::ios::app) << "between\r\n"; }
  log.Log(L"two");
  EXPECT_EQ(LogBytes(), "from setup\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: one\r\n"
                        "between\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: two\r\n");
}

TEST_F(CloggerTest, PathsArePlainText) {
  Clogger log;
  log.Log(L"Opening MRI from the following path:");
  log.Log(L"%s", std::wstring(L"C:\\100%d\\%s\\ZELINRES.DLL"));
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 ZELINPLG: Opening MRI from the following path:\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: C:\\100%d\\%s\\ZELINRES.DLL\r\n");
}

TEST_F(CloggerTest, OutsideTextCannotAddALine) {
  Clogger log;
  log.Log(L"Plugins to uninstall %s", std::wstring(L"A\r\n03/07/2026, 09:05:03 ZELINPLG: forged"));
  log.Log(L"%s", std::wstring(L"B\u2028C\u0085D"));
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 ZELINPLG: Plugins to uninstall "
                        "A\\r\\n03/07/2026, 09:05:03 ZELINPLG: forged\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: B\\u2028C\\x85D\r\n");
}

TEST_F(CloggerTest, ConvertsToTheAnsiCodePage) {
  Clogger log;
  log.Log(L"caf\u00e9 \u20ac \u6f22"); // the ideograph is not in 1252
  fixed_.codePage = 932;
  log.Log(L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb %s", L"\u6f22\u5b57");
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 ZELINPLG: caf\xe9 \x80 ?\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: "
                        "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b \x8a\xbf\x8e\x9a\r\n");
}

// A conversion that fails (no converter, no memory) still leaves the line in the log: its ASCII
// characters as they are, each other one as "?"; the next line converts again.
TEST_F(CloggerTest, FailedConversionWritesTheAsciiCharacters) {
  pf::FaultPlatform faults(fixed_);
  faults.AddRule({L"wideCharToMultiByte", L"*caf*", 0, pf::err::kNotEnoughMemory});
  pf::PlatformOverride use(faults);
  Clogger log;
  log.Log(L"caf\u00e9 %s", L"\u20ac");
  log.Log(L"na\u00efve");
  EXPECT_EQ(faults.Calls(L"wideCharToMultiByte"), 2u);
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 ZELINPLG: caf? ?\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: na\xefve\r\n");
}

// A line that cannot be written is lost, and standard error says so once per log, with the log's
// path and the error; before start-up knows the install path there is no log to speak of.
TEST_F(CloggerTest, SaysOnceOnStandardErrorWhenTheLogCannotBeWritten) {
  pf::FaultPlatform faults(fixed_);
  faults.AddRule({L"fileWrite", L"*\\Full\\instlog.txt", 0, pf::err::kDiskFull});
  pf::PlatformOverride use(faults);
  fs::create_directories(root_ / "drive_c" / "Full");
  Clogger log;
  ::testing::internal::CaptureStderr();
  g_strLogFile.clear();
  log.Log(L"lost before start-up");
  g_strLogFile = L"C:\\Missing\\instlog.txt";
  log.Log(L"lost in a missing directory");
  log.Log(L"lost again");
  g_strLogFile = L"C:\\Full\\instlog.txt";
  log.Log(L"lost on a full disk");
  log.Log(L"lost again");
  g_strLogFile = L"C:\\Vantix\\instlog.txt";
  log.Log(L"kept");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(root_ / "drive_c" / "Missing"));
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:03 ZELINPLG: kept\r\n");
  EXPECT_EQ(err,
            "zelinplg: the install log C:\\Missing\\instlog.txt cannot be opened: error 3 (path not found); "
            "what this run does is not logged\n"
            "zelinplg: the install log C:\\Full\\instlog.txt cannot be written: error 112 (disk full); "
            "what this run does is not logged\n");
}

// A run that stopped in the middle of a line (a full disk) left the log without its line end: the
// next line starts on a line of its own, and the cut line stays as it was.
TEST_F(CloggerTest, ALineAfterACutLineStartsOnItsOwn) {
  { std::ofstream(HostLog(), std::ios::binary) << "03/07/2026, 09:05:02 ZELINPLG: Copying C:\\Sou"; }
  Clogger log;
  log.Log(L"one");
  log.Log(L"two");
  EXPECT_EQ(LogBytes(), "03/07/2026, 09:05:02 ZELINPLG: Copying C:\\Sou\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: one\r\n"
                        "03/07/2026, 09:05:03 ZELINPLG: two\r\n");
}

} // namespace
