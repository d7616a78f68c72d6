// The generator that turns the text sources of a resource library into C++: what it accepts and
// how it reports a mistake (file and line).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/framework/FrameworkTestSupport.h"

namespace {

using namespace zel::fw::testing_support;

struct Result {
  int exitCode = -1;
  std::string output; // standard error
};

class ResourceCompilerTest : public ::testing::Test {
protected:
  Result Compile(const std::string& strings, const std::string& dialogs) {
    WriteFile(Path("strings.txt"), strings);
    WriteFile(Path("dialogs.txt"), dialogs);
    const std::string command = std::string(ZEL_BIN_DIR) + "/zel_rescomp -o '" + Path("out.cpp") +
                                "' --strings '" + Path("strings.txt") + "' --dialogs '" +
                                Path("dialogs.txt") + "' 2>&1";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }
  std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }
  std::string Generated() const { return ReadFile(Path("out.cpp")); }

  TempDir dir_;
};

TEST_F(ResourceCompilerTest, WritesTextsAsEscapedLiteralsSortedById) {
  const Result r = Compile("# comment\r\n\r\n4030\tsecond\n4012\tS\xC3\xA9lection \"%s\"\\n\\\\x?\n",
                           "dialog 122 220 52 \"Title \\\"q\\\"\"\n"
                           "  label 1022 7 7 206 10\n"
                           "  progress 1020 7 24 206 12\n"
                           "  label - 7 40 50 8 \"Fixed\" readonly\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string cpp = Generated();
  // Non-ASCII bytes, quotes, the line break, the backslash and '?' are escaped.
  EXPECT_NE(cpp.find("{4012u, \"S\\303\\251lection \\\"%s\\\"\\012\\\\x\\077\"}"), std::string::npos) << cpp;
  EXPECT_LT(cpp.find("4012u"), cpp.find("4030u"));
  EXPECT_NE(cpp.find("{4294967295u, 1u, 1u, 7, 40, 50, 8, \"Fixed\"}"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("\"Title \\\"q\\\"\", 3u, kControls122"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("ZelGetResources"), std::string::npos);
}

struct BadSource {
  const char* strings;
  const char* dialogs;
  const char* message; // expected in the error, after "<file>:<line>: "
};

TEST_F(ResourceCompilerTest, ReportsTheFileAndLineOfAMistake) {
  const BadSource cases[] = {
      {"4012\tone\n4012\ttwo\n", "", "strings.txt:2: string 4012 is defined twice"},
      {"4012 no tab\n", "", "strings.txt:1: expected"},
      {"x12\ttext\n", "", "strings.txt:1: id \"x12\" is not a number"},
      {"70000\ttext\n", "", "strings.txt:1: id 70000 is out of range"},
      {"4012\tbad \\q escape\n", "", "strings.txt:1: unknown escape \\q"},
      {"", "  label 1 0 0 1 1\n", "dialogs.txt:1: a control comes before the first dialog line"},
      {"", "dialog 1 10 10 \"t\"\n  slider 2 0 0 1 1\n", "dialogs.txt:2: unknown control kind \"slider\""},
      {"", "dialog 1 10 10 \"t\"\n  label 2 0 0 1 1 \"a\" bold\n",
       "dialogs.txt:2: unknown control flag \"bold\""},
      {"", "dialog 1 10 10 \"t\"\n  label 2 0 0 1 1\n  edit 2 0 0 1 1\n",
       "dialogs.txt:3: control 2 appears twice"},
      {"", "dialog 1 10 10 \"open\n", "dialogs.txt:1: a quoted text is not closed"},
      {"", "dialog 1 10 10\n", "dialogs.txt:1: expected dialog"},
      {"", "dialog 1 10 10 \"a\"\n\ndialog 1 5 5 \"b\"\n", "dialogs.txt:3: dialog 1 is defined twice"},
  };
  for (const BadSource& c : cases) {
    const Result r = Compile(c.strings, c.dialogs);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.output.find(c.message), std::string::npos)
        << "expected: " << c.message << "\ngot: " << r.output;
  }
}

} // namespace
