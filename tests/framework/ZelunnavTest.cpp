// zelunnav.exe records in the client's install path that it was started, and ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;
using namespace zel::fw::testing_support;
using ::testing::MatchesRegex;

class ZelunnavTest : public ::testing::Test {
protected:
  // The value is written through a platform rooted at the temporary directory, the same root that
  // RunZelunnav passes in ZELINPLG_ROOT, so the program reads the key the test wrote.
  void SetInstallPath(const std::wstring& path) {
    platform::posix::PosixPlatform machine(root_.Path());
    platform::RegKey key = 0;
    ASSERT_EQ(machine.regCreateKey(platform::kHkeyLocalMachine, L"Software\\Norvik\\Vantix\\CurrentVersion",
                                   platform::kKeyAllAccess, key, nullptr),
              0u);
    // REG_SZ data is the UTF-16LE string with its terminating NUL appended. For example,
    // "C:\Program Files\Vantix" has 23 characters, giving 24 with the NUL and 48 bytes.
    std::vector<std::uint8_t> data = text::ToUtf16Le(path + L'\0');
    ASSERT_EQ(machine.regSetValue(key, L"InstallPath", platform::kRegSz, data), 0u);
    EXPECT_EQ(machine.regCloseKey(key), 0u);
  }

  int RunZelunnav(const std::string& arguments) {
    // The command changes into drive_c before it runs the program. Without this directory the cd
    // fails, and && skips the program.
    fs::create_directories(fs::path(root_.Path()) / "drive_c");
    EnvGuard env{{"ZELINPLG_ROOT", root_.Path()}};
    const std::string command =
        "cd '" + root_.Path() + "/drive_c' && '" + std::string(ZEL_BIN_DIR) + "/zelunnav.exe' " + arguments;
    const int status = std::system(command.c_str());
    // Only a normal exit gives the program's own code. A signal or an abnormal end returns -1,
    // which no exit status in 0 to 255 can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir root_;
};

TEST_F(ZelunnavTest, AppendsALineToItsLogInTheInstallPath) {
  fs::create_directories(fs::path(root_.Path()) / "drive_c" / "Program Files" / "Vantix");
  SetInstallPath(L"C:\\Program Files\\Vantix");
  ASSERT_EQ(RunZelunnav(""), 0);
  // A second run with an argument shows that the log is appended to, not rewritten, and that each
  // line records the command line.
  ASSERT_EQ(RunZelunnav("/SECOND"), 0);
  const std::vector<std::string> lines =
      Lines(ReadFile(root_.Path() + "/drive_c/Program Files/Vantix/zelunnav.log"));
  ASSERT_EQ(lines.size(), 2u);
  // Each line must end in \r, so the log's lines end in CR LF, and splitting on the newline leaves
  // the CR on the line.
  EXPECT_THAT(lines[0], MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                     "zelunnav started: .*zelunnav\\.exe.*\r"));
  EXPECT_THAT(lines[1], MatchesRegex(".*zelunnav started: .*/SECOND\r"));
}

// With no install path set, the log lands in the working directory, which RunZelunnav makes
// drive_c.
TEST_F(ZelunnavTest, WithoutAnInstallPathItWritesInTheCurrentDirectory) {
  ASSERT_EQ(RunZelunnav(""), 0);
  EXPECT_THAT(ReadFile(root_.Path() + "/drive_c/zelunnav.log"), ::testing::HasSubstr("zelunnav started"));
}

} // namespace
