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
  // Logged looks for the message followed by the log's CR LF ending, so it matches only a message
  // that ends a log line; a message that is merely the start of a longer line does not pass.
  bool Logged(const std::string& message) const {
    return Log().find("ZELINPLG: " + message + "\r\n") != std::string::npos;
  }
};

TEST_F(StartupTest, MissingInstallPathShowsAMessageAndLogsNothing) {
  // InstallPath is deleted from the machine's registry, so the tool cannot learn where the install
  // directory (and with it the log) lives.
  ASSERT_EQ(
      RunBin("reg", {"delete", "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion", "/v", "InstallPath", "/f"}),
      0);
  // "messagebox ok" is the input for the one box this run is expected to show; the run still exits
  // with 0.
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}, "messagebox ok\n"), 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("  title: Plugins install\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("  text: The installation path is not available in the registry.  Please "
                            "contact your system administrator.\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("  buttons: ok\n"), std::string::npos) << transcript;
  // No instlog.txt at all shows that the run stopped before logging began.
  EXPECT_FALSE(fs::exists(install_ / "instlog.txt"));
}

TEST_F(StartupTest, SeparatorAndCommandLineThenAbortWithoutARecognisedSwitch) {
  // /NOSUCH is not a switch the tool knows, and "words" is a loose argument; both still appear in
  // the logged command line.
  EXPECT_EQ(RunTool({"/NOSUCH", "words"}), 0);
  const auto lines = e2e::LogMessages(Log());
  // The separator is 65 asterisks; rfind(text, 0) == 0 is the starts-with test, since the command
  // line ends with whatever the runner passes.
  ASSERT_EQ(lines.size(), 3u) << Log();
  EXPECT_EQ(lines[0], "ZELINPLG: " + std::string(65, '*'));
  EXPECT_EQ(lines[1].rfind("ZELINPLG: Command line : ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" /NOSUCH words"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "ZELINPLG: Aborting due to incorrect parameters specified in the command line");
}

// A machine root named relative to wherever the program happens to start would be made there:
// it is refused on standard error, and nothing is made.
TEST_F(StartupTest, ARelativeMachineRootIsRefusedAndNothingIsMade) {
  const fs::path output = root_ / "relative.out";
  // The program is started through /bin/sh so that cd makes root_ its working directory; a
  // relative root would then land at root_/relative-machine, which is what the last check looks
  // for. Exit code 1 marks the refusal.
  EXPECT_EQ(e2e::RunProgram({"/bin/sh", "-c",
                             "cd '" + root_.string() + "' && exec '" + Bin("zelinplg") + "' /REMOVEPROD"},
                            {"ZELINPLG_ROOT=relative-machine"}, output.string()),
            1);
  EXPECT_NE(ReadFile(output).find("zelinplg: ZELINPLG_ROOT=relative-machine is not an absolute path"),
            std::string::npos)
      << ReadFile(output);
  EXPECT_FALSE(fs::exists(root_ / "relative-machine"));
}

// A response file that is a directory used to abort the process; it is refused on standard
// error and the run goes on without one.
TEST_F(StartupTest, AResponseFileThatIsADirectoryIsRefusedAndTheRunGoesOn) {
  // A directory is named as the response file; the run must still exit 0 and reach its normal end
  // in the transcript.
  fs::create_directory(root_ / "answers");
  const fs::path output = root_ / "answers.out";
  EXPECT_EQ(e2e::RunProgram({Bin("zelinplg"), "/REMOVEPROD"},
                            {"ZELINPLG_ROOT=" + root_.string(),
                             "ZELINPLG_RESPONSES=" + (root_ / "answers").string(),
                             "ZELINPLG_TRANSCRIPT=" + (root_ / "transcript.txt").string()},
                            output.string()),
            0);
  EXPECT_NE(
      ReadFile(output).find("the response file " + (root_ / "answers").string() + " is not a regular file"),
      std::string::npos)
      << ReadFile(output);
  EXPECT_TRUE(Logged(std::string(65, '*'))) << "the run went on";
  EXPECT_NE(Transcript().find("application exit 0"), std::string::npos) << Transcript();
}

// A run whose log cannot be written (here a directory stands in its place) is not silent: standard
// error names the log and the error, once.
TEST_F(StartupTest, ALogThatCannotBeWrittenIsSaidOnStandardErrorOnce) {
  // A directory at the log's path makes opening the log fail with error 5.
  fs::create_directory(install_ / "instlog.txt");
  EXPECT_EQ(RunTool({"/REMOVEPROD"}), 0);
  const std::string said =
      "zelinplg: the install log C:\\Program Files\\Vantix\\instlog.txt cannot be opened: "
      "error 5 (access denied); what this run does is not logged\n";
  const std::string output = Output();
  EXPECT_NE(output.find(said), std::string::npos) << output;
  // The first and last occurrences lying at the same position means the message appears exactly
  // once.
  EXPECT_EQ(output.find(said), output.rfind(said)) << "said once";
}

TEST_F(StartupTest, ResourcePathIsLoggedOnALineOfItsOwn) {
  EXPECT_EQ(RunTool({"/UPGRADE"}), 0);
  const auto lines = e2e::LogMessages(Log());
  ASSERT_GE(lines.size(), 4u) << Log();
  // The separator and the command line come first; the MRI path follows on two messages, the
  // heading and then the full path.
  EXPECT_EQ(lines[2], "ZELINPLG: Opening MRI from the following path:");
  EXPECT_EQ(lines[3], "ZELINPLG: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL");
  EXPECT_EQ(lines.size(), 4u) << "/UPGRADE alone does nothing more";
}

TEST_F(StartupTest, MissingResourceLibraryShowsItsPath) {
  fs::remove(install_ / "MRI2924" / "ZELINRES.DLL");
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}, "messagebox ok\n"), 0);
  const std::string transcript = Transcript();
  EXPECT_NE(
      transcript.find("  title: ZELINRES.DLL\n  text: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL\n"),
      std::string::npos)
      << transcript;
  // No SRCDIR complaint is logged, so the missing library stops the run before the switches are
  // checked.
  EXPECT_EQ(Log().find("Specify the SRCDIR"), std::string::npos);
}

TEST_F(StartupTest, RemoveWorksWithoutTheResourceLibrary) {
  fs::remove(install_ / "MRI2924" / "ZELINRES.DLL");
  // An empty record key is enough for the name to be taken as installed here.
  ASSERT_EQ(
      RunBin("reg", {"add",
                     "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
                     "Halden Stratos\\Plugins\\ACME.TOOLS",
                     "/f"}),
      0);
  // The lower-case /remove name is logged upper-cased, and no message box is shown even though the
  // resource library is gone.
  EXPECT_EQ(RunTool({"/remove=acme.tools", "/REMOVEPROD"}), 0);
  EXPECT_TRUE(Logged("Plugins to uninstall ACME.TOOLS")) << Log();
  EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << Transcript();
}

// A caller's switch value with line breaks stays on the lines it is logged on (the command line
// and the refusal of the name): no line of the log is the caller's.
TEST_F(StartupTest, ALineBreakInARemoveNameCannotForgeALogLine) {
  EXPECT_EQ(RunTool({"/REMOVE=ACME\r\n01/01/2026, 00:00:00 ZELINPLG: Plugins to uninstall ACME.TOOLS"}), 0);
  const std::string log = Log();
  // A raw line break would still pair its CR with its LF, so this count only rules out a lone LF;
  // the check on the number of lines below is what catches a forged line.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::count(log.begin(), log.end(), '\r')) << log;
  const auto lines = e2e::LogMessages(log);
  // Separator, command line, MRI path (two lines), separator, the refusal.
  ASSERT_EQ(lines.size(), 6u) << log;
  // The break is logged as the four characters \r\n, keeping the whole value on the command line's
  // line.
  EXPECT_NE(lines[1].find("/REMOVE=ACME\\r\\n01/01/2026, 00:00:00 ZELINPLG: "), std::string::npos)
      << lines[1];
  // The refusal repeats the value upper-cased, forged text included, on one line.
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
    // The log is deleted before each case so that Logged sees only that case's run.
    fs::remove(install_ / "instlog.txt");
    EXPECT_EQ(RunTool(c.args), 0);
    EXPECT_TRUE(Logged(c.message)) << Log();
  }
}

TEST_F(StartupTest, InteractiveInstallLogsTheRebuiltCommandLine) {
  // The rebuilt line upper-cases switches and values and leaves /INSTALL out: a two-space gap
  // follows the program name, then /CALLER and /SRCDIR.
  EXPECT_EQ(RunTool({"/caller=wi", "/INSTALL", "/SRCDIR=e:\\nothing here"}), 0);
  EXPECT_TRUE(Logged("ZELINPLG.EXE  /CALLER=WI /SRCDIR=E:\\NOTHING HERE")) << Log();
}

TEST_F(StartupTest, ConsoleUpgradeLaunchesTheNavigator) {
  EXPECT_EQ(RunTool({"/MINORUPG", "/CALLER=TARNGUI"}, "messagebox ok\n"), 0);
  EXPECT_TRUE(Logged("Launching ZELUNNAV.EXE")) << Log();
  // The navigator is not waited for; give it a moment to leave its record.
  const fs::path record = install_ / "zelunnav.log";
  // The check is repeated up to 100 times at 50 ms each, about five seconds, because the navigator
  // runs on its own.
  for (int i = 0; i < 100 && ReadFile(record).find("zelunnav started") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(ReadFile(record).find("zelunnav started"), std::string::npos);
}

TEST_F(StartupTest, NavigatorIsNotLaunchedByOtherRuns) {
  // The same minor upgrade with the WI caller launches nothing; only the TARNGUI run above logs
  // the launch.
  EXPECT_EQ(RunTool({"/MINORUPG", "/CALLER=WI"}), 0);
  EXPECT_EQ(Log().find("Launching ZELUNNAV.EXE"), std::string::npos) << Log();
}

} // namespace

namespace {

using e2e::WriteFile;

// A plug-in laid down by hand as an install leaves it, on a machine where no scan ran: no
// Plugin.ini, only the list its install kept in its directory.
class RemoveTest : public MachineTest {
protected:
  // The full hive name is used because the key is also written into .reg file section headers,
  // which reg query accepts as well.
  static constexpr const char* kPluginsKey =
      "HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
      "Halden Stratos\\Plugins";
  void SetUp() override { MakeMachine(); }

  fs::path PluginDir() const { return install_ / "Plugins" / "ACME.TOOLS"; }
  fs::path System() const { return root_ / "drive_c" / "Windows" / "System32"; }

  // LayDown writes a plug-in's files where an install puts them, by kind: base and service files
  // in its directory, a system file, a shared file and help under MRI2924. PLUGIN.INI lists each
  // file under that kind, and SETUP.INI names the uninstall program with its command line.
  void LayDown() {
    for (const char* name : {"base.dll", "acme.txt"}) WriteFile(PluginDir() / name, "x");
    WriteFile(System() / "acme.dll", "x");
    WriteFile(install_ / "Shared" / "common.dll", "x");
    WriteFile(install_ / "MRI2924" / "ACME.TOOLS" / "acme.hlp", "x");
    WriteFile(PluginDir() / "acme.reg",
              "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Acme\\Tool]\r\n\"v\"=\"1\"\r\n");
    WriteFile(PluginDir() / "SETUP.INI",
              "[UninstallProgram]\r\nProgram=uninst.exe\r\nCmdLine=/remove-it\r\n");
    WriteFile(PluginDir() / "PLUGIN.INI", "[ACME.TOOLS]\r\nBaseFiles01=base.dll\r\nBaseFiles02=uninst.exe\r\n"
                                          "SystemFiles01=acme.dll\r\nSharedFiles01=common.dll\r\n"
                                          "RegistryFiles01=acme.reg\r\nHelpFiles01=acme.hlp\r\n"
                                          "ServiceBaseFiles01=acme.txt\r\nMRIDirectory=MRI2924\r\n"
                                          "UninstallProgram=Y\r\n");
    // uninst.exe is a copy of plugprog.exe, whose runs are recorded in C:\plugprog.log.
    fs::copy_file(Bin("plugprog.exe"), PluginDir() / "uninst.exe");
    // Backslashes are doubled because .reg string values escape them.
    const std::string dir = "C:\\\\Program Files\\\\Vantix\\\\Plugins\\\\ACME.TOOLS";
    // The imported state holds the key that acme.reg adds, the help value, a use count of 2 for
    // common.dll, the record with Installed 1 and its InstallPath, and the uninstall program's
    // record with Wait 1.
    WriteFile(root_ / "drive_c" / "acme-setup.reg",
              std::string("REGEDIT4\r\n") + "[HKEY_LOCAL_MACHINE\\Software\\Acme\\Tool]\r\n\"v\"=\"1\"\r\n" +
                  "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help]\r\n\"acme.hlp\"=\"x\"\r\n" +
                  "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]\r\n" +
                  "\"C:\\\\Program Files\\\\Vantix\\\\Shared\\\\common.dll\"=dword:00000002\r\n" + "[" +
                  kPluginsKey + "\\ACME.TOOLS]\r\n\"Installed\"=dword:00000001\r\n\"InstallPath\"=\"" + dir +
                  "\"\r\n" + "[" + kPluginsKey +
                  "\\ACME.TOOLS\\Programs\\UninstallProgram]\r\n\"Program\"=\"uninst.exe\"\r\n" +
                  "\"Path\"=\"" + dir + "\"\r\n\"Wait\"=dword:00000001\r\n");
    ASSERT_EQ(RunBin("regedit", {"/S", "C:\\acme-setup.reg"}), 0) << Output();
  }
  // Both helpers report whether reg query exits with 0.
  bool KeyExists(const std::string& key) { return RunBin("reg", {"query", key}) == 0; }
  bool ValueExists(const std::string& key, const std::string& name) {
    return RunBin("reg", {"query", key, "/v", name}) == 0;
  }
};

TEST_F(RemoveTest, RemoveUninstallsThePluginFromTheListItsInstallKept) {
  LayDown();
  ASSERT_TRUE(KeyExists(std::string(kPluginsKey) + "\\ACME.TOOLS"));
  // Without Plugin.ini, only the PLUGIN.INI kept in the plug-in's directory can say what to
  // remove.
  ASSERT_FALSE(fs::exists(install_ / "Plugin.ini"));

  EXPECT_EQ(RunTool({"/REMOVE=ACME.TOOLS"}), 0);

  const std::string log = Log();
  EXPECT_NE(log.find("ZELINPLG: Plugins to uninstall ACME.TOOLS\r\n"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(PluginDir())) << log;
  EXPECT_FALSE(fs::exists(System() / "acme.dll"));
  EXPECT_FALSE(fs::exists(install_ / "MRI2924" / "ACME.TOOLS"));
  EXPECT_FALSE(KeyExists(std::string(kPluginsKey) + "\\ACME.TOOLS"));
  EXPECT_FALSE(KeyExists("HKLM\\Software\\Acme\\Tool"));
  EXPECT_FALSE(ValueExists("HKLM\\Software\\Microsoft\\Windows\\Help", "acme.hlp"));
  // Another plug-in still counts the shared file.
  EXPECT_TRUE(fs::exists(install_ / "Shared" / "common.dll"));
  const std::string runs = ReadFile(root_ / "drive_c" / "plugprog.log");
  // The program is run with the CmdLine from the plug-in's SETUP.INI.
  EXPECT_NE(runs.find("uninst.exe\" /remove-it\r\n"), std::string::npos) << runs;
}

TEST_F(RemoveTest, APluginThatIsNotInstalledIsLeftAlone) {
  LayDown();
  // With Installed set to 0, the removal must leave the files and the record in place and run no
  // program, so plugprog.log is never created.
  ASSERT_EQ(RunBin("reg", {"add", std::string(kPluginsKey) + "\\ACME.TOOLS", "/v", "Installed", "/t",
                           "REG_DWORD", "/d", "0", "/f"}),
            0);
  EXPECT_EQ(RunTool({"/REMOVE=ACME.TOOLS"}), 0);
  EXPECT_TRUE(fs::exists(PluginDir() / "base.dll"));
  EXPECT_TRUE(KeyExists(std::string(kPluginsKey) + "\\ACME.TOOLS"));
  EXPECT_FALSE(fs::exists(root_ / "drive_c" / "plugprog.log"));
}

} // namespace
