// Start-up of the real program on a fresh machine: what it logs, shows and runs.
#include <algorithm>
#include <chrono>
#include <thread>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
using e2e::ReadFile;
namespace fs = std::filesystem;

class StartupTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(); }
  bool Logged(const std::string& message) const {
    return Log().find("ZELINPLG: " + message + "\r\n") != std::string::npos;
  }
};

TEST_F(StartupTest, MissingInstallPathShowsAMessageAndLogsNothing) {
  ASSERT_EQ(RunBin("reg", {"delete", "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion", "/v", "InstallPath", "/f"}), 0);
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}, "messagebox ok\n"), 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("  title: Plugins install\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("  text: The installation path is not available in the registry.  Please "
                            "contact your system administrator.\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("  buttons: ok\n"), std::string::npos) << transcript;
  EXPECT_FALSE(fs::exists(install_ / "instlog.txt"));
}

TEST_F(StartupTest, SeparatorAndCommandLineThenAbortWithoutARecognisedSwitch) {
  EXPECT_EQ(RunTool({"/NOSUCH", "words"}), 0);
  const auto lines = e2e::LogMessages(Log());
  ASSERT_EQ(lines.size(), 3u) << Log();
  EXPECT_EQ(lines[0], "ZELINPLG: " + std::string(65, '*'));
  EXPECT_EQ(lines[1].rfind("ZELINPLG: Command line : ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" /NOSUCH words"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "ZELINPLG: Aborting due to incorrect parameters specified in the command line");
}

TEST_F(StartupTest, ResourcePathIsLoggedOnALineOfItsOwn) {
  EXPECT_EQ(RunTool({"/UPGRADE"}), 0);
  const auto lines = e2e::LogMessages(Log());
  ASSERT_GE(lines.size(), 4u) << Log();
  EXPECT_EQ(lines[2], "ZELINPLG: Opening MRI from the following path:");
  EXPECT_EQ(lines[3], "ZELINPLG: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL");
  EXPECT_EQ(lines.size(), 4u) << "/UPGRADE alone does nothing more";
}

TEST_F(StartupTest, MissingResourceLibraryShowsItsPath) {
  fs::remove(install_ / "MRI2924" / "ZELINRES.DLL");
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}, "messagebox ok\n"), 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("  title: ZELINRES.DLL\n  text: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(Log().find("Specify the SRCDIR"), std::string::npos);
}

TEST_F(StartupTest, RemoveWorksWithoutTheResourceLibrary) {
  fs::remove(install_ / "MRI2924" / "ZELINRES.DLL");
  ASSERT_EQ(RunBin("reg", {"add",
                           "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
                           "Halden Stratos\\Plugins\\ACME.TOOLS",
                           "/f"}),
            0);
  EXPECT_EQ(RunTool({"/remove=acme.tools", "/REMOVEPROD"}), 0);
  EXPECT_TRUE(Logged("Plugins to uninstall ACME.TOOLS")) << Log();
  EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << Transcript();
}

// A caller's switch value with line breaks stays on the lines it is logged on (the command line
// and the refusal of the name): no line of the log is the caller's.
TEST_F(StartupTest, ALineBreakInARemoveNameCannotForgeALogLine) {
  EXPECT_EQ(RunTool({"/REMOVE=ACME\r\n01/01/2026, 00:00:00 ZELINPLG: Plugins to uninstall ACME.TOOLS"}), 0);
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::count(log.begin(), log.end(), '\r')) << log;
  const auto lines = e2e::LogMessages(log);
  // Separator, command line, MRI path (two lines), separator, the refusal.
  ASSERT_EQ(lines.size(), 6u) << log;
  EXPECT_NE(lines[1].find("/REMOVE=ACME\\r\\n01/01/2026, 00:00:00 ZELINPLG: "), std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[5], "ZELINPLG: Plugin name ACME\\r\\n01/01/2026, 00:00:00 ZELINPLG: PLUGINS TO "
                      "UNINSTALL ACME.TOOLS is not a plain plug-in name; nothing is uninstalled");
}

TEST_F(StartupTest, MissingValuesAreLogged) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"/REPAIR"}, "SRCDIR parameter was not specified and is needed for the /REPAIR option"},
      {{"/SILENT", "/ZELSILENTPLG=C:\\LIST"},
       "The SRCDIR parameter was not specified unable to install/uninstall plugins"},
      {{"/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG="},
       "The ZELSILENTPLG property was not specified unable to install/uninstall plugins in silent mode"},
      {{"/CALLER=WI", "/INSTALL"}, "Specify the SRCDIR in the command line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove(install_ / "instlog.txt");
    EXPECT_EQ(RunTool(c.args), 0);
    EXPECT_TRUE(Logged(c.message)) << Log();
  }
}

TEST_F(StartupTest, InteractiveInstallLogsTheRebuiltCommandLine) {
  EXPECT_EQ(RunTool({"/caller=wi", "/INSTALL", "/SRCDIR=e:\\nothing here"}), 0);
  EXPECT_TRUE(Logged("ZELINPLG.EXE  /CALLER=WI /SRCDIR=E:\\NOTHING HERE")) << Log();
}

TEST_F(StartupTest, ConsoleUpgradeLaunchesTheNavigator) {
  EXPECT_EQ(RunTool({"/MINORUPG", "/CALLER=TARNGUI"}, "messagebox ok\n"), 0);
  EXPECT_TRUE(Logged("Launching ZELUNNAV.EXE")) << Log();
  // The navigator is not waited for; give it a moment to leave its record.
  const fs::path record = install_ / "zelunnav.log";
  for (int i = 0; i < 100 && ReadFile(record).find("zelunnav started") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(ReadFile(record).find("zelunnav started"), std::string::npos);
}

TEST_F(StartupTest, NavigatorIsNotLaunchedByOtherRuns) {
  EXPECT_EQ(RunTool({"/MINORUPG", "/CALLER=WI"}), 0);
  EXPECT_EQ(Log().find("Launching ZELUNNAV.EXE"), std::string::npos) << Log();
}

} // namespace
