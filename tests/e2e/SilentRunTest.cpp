// The silent run of the real program on the sample machine: the list in C:\cfg installs and
// uninstalls plug-ins without a window, and a later run's NO line removes what an earlier one laid
// down, without a scan in between.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

const std::string kPluginsKey = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_"
                                "Components\\Halden Stratos\\Plugins\\";

class SilentRunTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(true); }
  int RunSilent(const std::string& lines) {
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", "[Plugins]\r\n" + lines);
    return RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"});
  }
  bool Logged(const std::string& message) const {
    const auto lines = e2e::LogMessages(Log());
    return std::find(lines.begin(), lines.end(), "ZELINPLG: " + message) != lines.end();
  }
  bool HasRecord(const std::string& id) { return RunBin("reg", {"query", kPluginsKey + id}) == 0; }
  fs::path PluginDir(const std::string& id) const { return install_ / "Plugins" / id; }
};

TEST_F(SilentRunTest, TheListInstallsAndUninstallsWithoutAWindow) {
  ASSERT_EQ(RunSilent("NORVIK.LEDGER=YES\r\nNORVIK.NOTES=yes\r\nNORVIK.ARCHIVE=YES\r\n"
                      "NORVIK.NOSUCH=YES\r\nNORVIK.TELEMETRY=NO\r\nNORVIK.ATLAS=maybe\r\n"),
            0);

  const std::string log = Log();
  for (const char* line :
       {"Plug-in NORVIK.LEDGER was installed successfully", "Plug-in NORVIK.NOTES was installed successfully",
        "Plug-in NORVIK.ARCHIVE cannot be installed because it has dependencies, check "
        "dependency.txt file in C:\\Program Files\\Vantix",
        "Plugin NORVIK.NOSUCH not found in not in the Source Directory",
        "Plugins to uninstall NORVIK.TELEMETRY",
        "Incorrect value in ZELSILENTPLG.INI in this line NORVIK.ATLAS=maybe"}) {
    EXPECT_TRUE(Logged(line)) << line << "\n" << log;
  }
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.LEDGER") / "ledger.dll"));
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.NOTES") / "notes.dll"));
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.ARCHIVE")));
  EXPECT_TRUE(HasRecord("NORVIK.LEDGER"));
  EXPECT_TRUE(HasRecord("NORVIK.NOTES"));
  EXPECT_FALSE(HasRecord("NORVIK.ARCHIVE"));
  // No page, no box, no progress window.
  EXPECT_EQ(Transcript().find("wizard"), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find("progress"), std::string::npos) << Transcript();
}

// The richest sample, installed for real and then removed by /REMOVE in a run with no scan: nothing
// of it is left, files, directories, help value, registry keys of its file, use counts or record.
TEST_F(SilentRunTest, RemoveAfterARealInstallLeavesNothingOfThePlugin) {
  ASSERT_EQ(RunSilent("NORVIK.LEDGER=YES\r\n"), 0);
  ASSERT_TRUE(Logged("Plug-in NORVIK.LEDGER was installed successfully")) << Log();
  ASSERT_EQ(RunBin("reg", {"query", "HKLM\\Software\\Norvik\\Ledger Views"}), 0);
  ASSERT_EQ(RunBin("reg", {"query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", "/v",
                           "C:\\Windows\\System32\\ledgsys.dll"}),
            0);
  ASSERT_EQ(RunBin("reg", {"query", "HKLM\\Software\\Microsoft\\Windows\\Help", "/v", "ledger.hlp"}), 0);
  fs::remove(install_ / "Plugin.ini");

  ASSERT_EQ(RunTool({"/CALLER=WI", "/REMOVE=NORVIK.LEDGER"}), 0);
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.LEDGER"))) << Log();
  EXPECT_FALSE(fs::exists(install_ / "MRI2924" / "NORVIK.LEDGER"));
  const fs::path system = root_ / "drive_c" / "Windows" / "System32";
  for (const char* file : {"ledgsys.dll", "ledgcore.dll"}) EXPECT_FALSE(fs::exists(system / file)) << file;
  EXPECT_FALSE(fs::exists(install_ / "Shared" / "ledgshr.dll"));
  EXPECT_FALSE(HasRecord("NORVIK.LEDGER"));
  EXPECT_NE(RunBin("reg", {"query", "HKLM\\Software\\Norvik\\Ledger Views"}), 0);
  EXPECT_NE(RunBin("reg", {"query", "HKLM\\Software\\Microsoft\\Windows\\Help", "/v", "ledger.hlp"}), 0);
  for (const char* shared : {"C:\\Windows\\System32\\ledgsys.dll", "C:\\Windows\\System32\\ledgcore.dll",
                             "C:\\Program Files\\Vantix\\Shared\\ledgshr.dll"}) {
    EXPECT_NE(RunBin("reg", {"query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", "/v",
                             shared}),
              0)
        << "the use count of " << shared << " is gone";
  }
}

TEST_F(SilentRunTest, ANoLineRemovesWhatAnEarlierRunInstalled) {
  ASSERT_EQ(RunSilent("NORVIK.NOTES=YES\r\n"), 0);
  ASSERT_TRUE(HasRecord("NORVIK.NOTES")) << Log();
  // The next run has no catalogue: the plug-in's own kept list says what to remove.
  fs::remove(install_ / "Plugin.ini");
  fs::remove(install_ / "instlog.txt");

  ASSERT_EQ(RunSilent("NORVIK.NOTES=NO\r\n"), 0);
  EXPECT_TRUE(Logged("Plugins to uninstall NORVIK.NOTES")) << Log();
  EXPECT_EQ(Log().find("Getting values from"), std::string::npos) << "no plug-in is read: " << Log();
  EXPECT_FALSE(HasRecord("NORVIK.NOTES"));
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.NOTES"))) << Log();
}

// A program of the list that never ends holds the run only for the set time
// (ProgramTimeLimitSeconds): it is ended, its plug-in is not installed, and the list goes on.
TEST_F(SilentRunTest, AProgramThatNeverEndsIsEndedAtTheSetTimeAndTheListGoesOn) {
  const fs::path source = root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / "VENDOR.SLOW";
  e2e::WriteFile(source / "SETUP.INI",
                 "[Plugin Info]\r\nVendorID=VENDOR.SLOW\r\nName=Slow\r\nSupportLumen=YES\r\nVersion=1\r\n"
                 "[PreInstallProgram]\r\nProgram=setup\\slow.exe\r\nCmdLine=/sleep=120000\r\n");
  e2e::WriteFile(source / "MRI2924" / "MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\nMRISize=0\r\n");
  fs::create_directories(source / "setup");
  fs::copy_file(Bin("plugprog.exe"), source / "setup" / "slow.exe");
  ASSERT_EQ(RunBin("reg", {"add", "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Plug-in Installer", "/v",
                           "ProgramTimeLimitSeconds", "/t", "REG_DWORD", "/d", "1", "/f"}),
            0);

  ASSERT_EQ(RunSilent("VENDOR.SLOW=YES\r\nNORVIK.NOTES=YES\r\n"), 0);
  EXPECT_TRUE(
      Logged("Program D:\\VUDEDUR\\ProdData\\TarnPlugin\\VENDOR.SLOW\\setup\\slow.exe did not end within 1 "
             "seconds and was ended; its step fails"))
      << Log();
  EXPECT_TRUE(Logged("Plug-in VENDOR.SLOW was not installed successfully check previous errors")) << Log();
  // A record may stay, at Installed 0, for the next run to finish or remove.
  EXPECT_FALSE(RunBin("reg", {"query", kPluginsKey + "VENDOR.SLOW", "/v", "Installed"}) == 0 &&
               Output().find("REG_DWORD    0x1") != std::string::npos)
      << Output();
  EXPECT_TRUE(Logged("Plug-in NORVIK.NOTES was installed successfully")) << Log();
  // The program started and never came to its end line.
  const std::string programs = e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
  EXPECT_NE(programs.find("start dir="), std::string::npos) << programs;
  EXPECT_EQ(programs.find("end exit="), std::string::npos) << programs;
}

TEST_F(SilentRunTest, AnEmptyListIsReported) {
  ASSERT_EQ(RunSilent(""), 0);
  // Start-up hands the switch value on upper-cased.
  EXPECT_TRUE(Logged("No plugins found on C:\\CFG to install/uninstall")) << Log();
}

} // namespace
