// Removing every plug-in (/REMOVEPROD) and repairing the installed ones (/REPAIR) with the real
// program, on sample machines whose plug-ins were laid down by a silent install: the log, the
// registry, the files and the transcript of each run.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

const std::string kRoot = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_"
                          "Components\\Halden Stratos\\Plugins";
const std::string kSharedDlls = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// The samples an install from D:\ offers.
const std::vector<std::string> kOffered = {"NORVIK.COUNSEL", "NORVIK.LEDGER", "NORVIK.NOTES"};

class RemoveRepairTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(true); }

  // Installs `ids` from D:\ with a silent run and starts the next run's log afresh.
  void InstallSilently(const std::vector<std::string>& ids) {
    std::string lines = "[Plugins]\r\n";
    for (const std::string& id : ids) lines += id + "=YES\r\n";
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", lines);
    ASSERT_EQ(RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0);
    for (const std::string& id : ids)
      ASSERT_TRUE(Logged("Plug-in " + id + " was installed successfully")) << Log();
    fs::remove(install_ / "instlog.txt");
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& line : e2e::LogMessages(Log()))
      if (line.rfind("ZELINPLG: ", 0) == 0) out.push_back(line.substr(10));
    return out;
  }
  bool Logged(const std::string& message) const {
    const auto lines = Messages();
    return std::find(lines.begin(), lines.end(), message) != lines.end();
  }
  // The log's messages that start with `head`, in order.
  std::vector<std::string> Starting(const std::string& head) const {
    std::vector<std::string> out;
    for (const std::string& line : Messages())
      if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
  }

  std::vector<std::string> Ending(const std::string& tail) const {
    std::vector<std::string> out;
    for (const std::string& line : Messages())
      if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
        out.push_back(line);
    return out;
  }

  bool HasRecord(const std::string& id) { return HasKey(kRoot + "\\" + id); }
  void SetRecordValue(const std::string& id, const std::string& name, const std::string& type,
                      const std::string& data) {
    ASSERT_EQ(RunBin("reg", {"add", kRoot + "\\" + id, "/v", name, "/t", type, "/d", data, "/f"}), 0)
        << Output();
  }

  fs::path PluginDir(const std::string& id) const { return install_ / "Plugins" / id; }
  fs::path System() const { return root_ / "drive_c" / "Windows" / "System32"; }
  fs::path Source(const std::string& tree, const std::string& id) const {
    return root_ / "drive_d" / "VUDEDUR" / tree / "TarnPlugin" / id;
  }
  // Replaces the lines after the Ledger's uninstall program's name in its SETUP.INI.
  void SetLedgerUninstallProgram(const std::string& lines) {
    const fs::path setup = Source("ProdData", "NORVIK.LEDGER") / "SETUP.INI";
    std::string ini = e2e::ReadFile(setup);
    const std::string program = "CmdLine=/remove\r\nWait=N\r\n";
    ASSERT_NE(ini.find(program), std::string::npos) << ini;
    ini.replace(ini.find(program), program.size(), lines);
    e2e::WriteFile(setup, ini);
  }
  // How many lines of C:\plugprog.log the sample programs wrote that contain `text`.
  int ProgramLines(const std::string& text) const {
    const std::string log = e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
};

// ---------------------------------------------------------------------------------------------
// Remove all

TEST_F(RemoveRepairTest, RemoveAllUninstallsEveryPluginAndTheToolsRecords) {
  InstallSilently(kOffered);
  ASSERT_TRUE(HasValue(kSharedDlls, "C:\\Windows\\System32\\ledgsys.dll"));

  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_EQ(Starting("Plugins to uninstall"), (std::vector<std::string>{"Plugins to uninstall NORVIK.COUNSEL",
                                                                        "Plugins to uninstall NORVIK.LEDGER",
                                                                        "Plugins to uninstall NORVIK.NOTES"}))
      << Log();
  for (const char* id : {"NORVIK.COUNSEL", "NORVIK.LEDGER", "NORVIK.NOTES"})
    EXPECT_FALSE(HasRecord(id)) << id;
  EXPECT_FALSE(HasKey(kRoot)) << "the plug-in root goes with its last record";
  EXPECT_FALSE(fs::exists(install_ / "Plugins")) << Log();
  EXPECT_TRUE(Starting("Unable to delete").empty()) << Log();
  EXPECT_FALSE(fs::exists(System() / "ledgsys.dll"));
  EXPECT_FALSE(fs::exists(install_ / "Shared" / "notesshr.dll"));
  for (const char* shared :
       {"C:\\Windows\\System32\\ledgsys.dll", "C:\\Windows\\System32\\ledgcore.dll",
        "C:\\Program Files\\Vantix\\Shared\\ledgshr.dll", "C:\\Program Files\\Vantix\\Shared\\notesshr.dll"})
    EXPECT_FALSE(HasValue(kSharedDlls, shared)) << shared;
  EXPECT_FALSE(fs::exists(install_ / "Plugin.ini"));
  EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << Transcript();
}

// The walk starts over after each uninstall, so a plug-in that is recorded but not installed is
// named again each time; it keeps its record, and with it the root and the plug-in directory. A
// record at "Installed" 0 whose plug-in has a kept list is an install or removal that stopped half
// way: the remove-all finishes it. Only one without a list is passed over.
TEST_F(RemoveRepairTest, RemoveAllKeepsARecordedPluginThatIsNotInstalled) {
  InstallSilently(kOffered);
  SetRecordValue("NORVIK.COUNSEL", "Installed", "REG_DWORD", "0");
  fs::remove(PluginDir("NORVIK.COUNSEL") / "PLUGIN.INI");
  SetRecordValue("NORVIK.NOTES", "Installed", "REG_DWORD", "0");

  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_EQ(
      Starting("Plugins to uninstall"),
      (std::vector<std::string>{"Plugins to uninstall NORVIK.COUNSEL", "Plugins to uninstall NORVIK.LEDGER",
                                "Plugins to uninstall NORVIK.COUNSEL", "Plugins to uninstall NORVIK.NOTES",
                                "Plugins to uninstall NORVIK.COUNSEL"}))
      << Log();
  EXPECT_TRUE(HasRecord("NORVIK.COUNSEL"));
  EXPECT_FALSE(HasRecord("NORVIK.LEDGER"));
  EXPECT_FALSE(HasRecord("NORVIK.NOTES"));
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.COUNSEL") / "counsel.dll"));
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.LEDGER")));
  EXPECT_TRUE(Logged("Unable to delete C:\\Program Files\\Vantix\\Plugins directory ")) << Log();
}

// An uninstall program that fails stops its plug-in's uninstall. The walk still ends, the failed
// plug-in is not tried again after the restarts the others cause, and its record keeps the root.
TEST_F(RemoveRepairTest, RemoveAllEndsWhenAnUninstallFails) {
  SetLedgerUninstallProgram("CmdLine=/remove /exit=1\r\nWait=Y\r\nCheckReturnCode=Y\r\n");
  InstallSilently(kOffered);

  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_EQ(Starting("Plugins to uninstall"), (std::vector<std::string>{"Plugins to uninstall NORVIK.COUNSEL",
                                                                        "Plugins to uninstall NORVIK.LEDGER",
                                                                        "Plugins to uninstall NORVIK.NOTES"}))
      << Log();
  EXPECT_EQ(
      ProgramLines("start dir=C:\\ cmd=\"C:\\Program Files\\Vantix\\Plugins\\NORVIK.LEDGER\\ledgunin.exe\""),
      1)
      << "the failing uninstall program runs once:\n"
      << e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
  EXPECT_TRUE(HasRecord("NORVIK.LEDGER"));
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.LEDGER") / "ledger.dll"));
  EXPECT_FALSE(HasRecord("NORVIK.COUNSEL"));
  EXPECT_FALSE(HasRecord("NORVIK.NOTES"));
  EXPECT_TRUE(Logged("Unable to delete C:\\Program Files\\Vantix\\Plugins directory ")) << Log();
}

// An uninstall program that is not waited for may still run from the plug-in's directory, where
// Windows keeps its file from being deleted: the removal lets it end before it deletes the files.
TEST_F(RemoveRepairTest, RemoveAllLetsAnUnwaitedUninstallProgramEndFirst) {
  SetLedgerUninstallProgram("CmdLine=/remove /sleep=1500\r\nWait=N\r\n");
  InstallSilently(kOffered);

  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_EQ(
      ProgramLines("end exit=0 cmd=\"C:\\Program Files\\Vantix\\Plugins\\NORVIK.LEDGER\\ledgunin.exe\""), 1)
      << e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
  EXPECT_FALSE(HasRecord("NORVIK.LEDGER"));
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.LEDGER"))) << Log();
}

// With nothing recorded nothing is uninstalled and the root goes. The directory was never made, so
// its removal fails and says so, as every failed removal of it does.
TEST_F(RemoveRepairTest, RemoveAllWithAnEmptyRootDeletesTheRoot) {
  ASSERT_TRUE(HasKey(kRoot));
  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_TRUE(Starting("Plugins to uninstall").empty()) << Log();
  EXPECT_FALSE(HasKey(kRoot));
  EXPECT_TRUE(HasKey("HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
                     "Halden Stratos"));
  EXPECT_EQ(Starting("Unable to delete"),
            std::vector<std::string>{"Unable to delete C:\\Program Files\\Vantix\\Plugins directory "})
      << Log();
}

// ---------------------------------------------------------------------------------------------
// Repair

TEST_F(RemoveRepairTest, RepairFromTheSourceDriveBringsBackDeletedFiles) {
  InstallSilently(kOffered);
  fs::remove(PluginDir("NORVIK.COUNSEL") / "counsel.dll");
  fs::remove(PluginDir("NORVIK.NOTES") / "notes.dll");
  fs::remove(System() / "ledgsys.dll");

  ASSERT_EQ(RunTool({"/REPAIR", "/SRCDIR=D:\\"}), 0);
  EXPECT_EQ(Starting("Plug-in to Repair"),
            (std::vector<std::string>{"Plug-in to Repair NORVIK.COUNSEL", "Plug-in to Repair NORVIK.LEDGER",
                                      "Plug-in to Repair NORVIK.NOTES"}))
      << Log();
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.COUNSEL") / "counsel.dll")) << Log();
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.NOTES") / "notes.dll"));
  EXPECT_TRUE(fs::exists(System() / "ledgsys.dll"));
  for (const char* id : {"NORVIK.COUNSEL", "NORVIK.LEDGER", "NORVIK.NOTES"}) EXPECT_TRUE(HasRecord(id)) << id;
  EXPECT_TRUE(Ending("was not re-installed, see previous messages").empty()) << Log();
  EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << Transcript();
}

// A UNC source has no drive: the fallback paths built from its first two characters lead nowhere,
// so only the plug-ins with a recorded source are repaired.
TEST_F(RemoveRepairTest, RepairFromAUncSourceRepairsOnlyRecordedSources) {
  InstallSilently(kOffered);
  ASSERT_EQ(RunBin("reg", {"delete", kRoot + "\\NORVIK.NOTES", "/v", "InstallSource", "/f"}), 0);
  fs::remove(PluginDir("NORVIK.COUNSEL") / "counsel.dll");
  fs::remove(PluginDir("NORVIK.NOTES") / "notes.dll");

  ASSERT_EQ(RunTool({"/REPAIR", "/SRCDIR=\\\\SYSTEM1"}), 0);
  EXPECT_EQ(Starting("Plug-in to Repair"),
            (std::vector<std::string>{"Plug-in to Repair NORVIK.COUNSEL", "Plug-in to Repair NORVIK.LEDGER"}))
      << Log();
  EXPECT_TRUE(
      Logged("Plug-in NORVIK.NOTES cannot be repair, the plugin was not found in the Source Directory"))
      << Log();
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.COUNSEL") / "counsel.dll")) << Log();
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.NOTES") / "notes.dll"));
  EXPECT_TRUE(HasRecord("NORVIK.NOTES")) << "left as it was";
}

// The client lost the component the ledger needs: the repair reads the ledger's copy, finds it
// blocked and removes it, and still repairs the plug-in recorded after it.
TEST_F(RemoveRepairTest, RepairRemovesAPluginWhoseDependenciesAreNoLongerMet) {
  InstallSilently(kOffered);
  ASSERT_EQ(
      RunBin("reg", {"delete",
                     "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
                     "Vantix Component 01",
                     "/f"}),
      0);
  fs::remove(PluginDir("NORVIK.NOTES") / "notes.dll");

  ASSERT_EQ(RunTool({"/REPAIR", "/SRCDIR=D:\\"}), 0);
  EXPECT_TRUE(Logged("Plug-in to Repair NORVIK.LEDGER")) << Log();
  EXPECT_FALSE(HasRecord("NORVIK.LEDGER")) << Log();
  EXPECT_FALSE(fs::exists(PluginDir("NORVIK.LEDGER")));
  EXPECT_FALSE(fs::exists(System() / "ledgsys.dll"));
  EXPECT_NE(e2e::ReadFile(install_ / "dependency.txt").find("N\0O\0R\0V\0I\0K\0.\0L\0E\0D\0G\0E\0R\0"),
            std::string::npos);
  EXPECT_TRUE(Logged("Plug-in to Repair NORVIK.NOTES")) << Log();
  EXPECT_TRUE(fs::exists(PluginDir("NORVIK.NOTES") / "notes.dll")) << Log();
  EXPECT_TRUE(HasRecord("NORVIK.NOTES"));
  EXPECT_TRUE(HasRecord("NORVIK.COUNSEL"));
}

TEST_F(RemoveRepairTest, RepairWithAnEmptyRootDoesNothing) {
  ASSERT_TRUE(HasKey(kRoot));
  ASSERT_EQ(RunTool({"/REPAIR", "/SRCDIR=D:\\"}), 0);
  const std::string stars(65, '*');
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                stars, "Command line : " + Bin("zelinplg") + " /REPAIR /SRCDIR=D:\\",
                "Opening MRI from the following path:", "C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL",
                stars, "Summary: no plug-in was worked on"}))
      << Log();
  EXPECT_FALSE(fs::exists(install_ / "Plugins"));
  EXPECT_EQ(Transcript().find("messagebox"), std::string::npos) << Transcript();
}

// A recorded source whose SETUP.INI cannot be read says nothing about the plug-in: it is repaired
// from the source drive when its copy is there, and otherwise left installed as it is.
TEST_F(RemoveRepairTest, AnUnreadableRecordedSourceNeverRemovesThePlugin) {
  struct Case {
    const char* recorded;
    const char* srcDir;
    bool repaired;
  };
  const Case cases[] = {
      {"Q:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES", "\\\\SYSTEM1", false}, // a drive that is gone
      {"\\\\NOSUCH\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES", "\\\\SYSTEM1", false}, // an unknown host
      {"Q:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES", "D:\\", true}, // its copy on the source drive
  };
  InstallSilently({"NORVIK.NOTES"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.recorded) + " from " + c.srcDir);
    SetRecordValue("NORVIK.NOTES", "InstallSource", "REG_SZ", c.recorded);
    fs::remove(PluginDir("NORVIK.NOTES") / "notes.dll");
    fs::remove(install_ / "instlog.txt");

    ASSERT_EQ(RunTool({"/REPAIR", std::string("/SRCDIR=") + c.srcDir}), 0);
    EXPECT_TRUE(Logged("Plug-in to Repair NORVIK.NOTES")) << Log();
    EXPECT_TRUE(HasRecord("NORVIK.NOTES")) << Log();
    EXPECT_TRUE(fs::exists(install_ / "Shared" / "notesshr.dll")) << Log();
    EXPECT_EQ(fs::exists(PluginDir("NORVIK.NOTES") / "notes.dll"), c.repaired) << Log();
    EXPECT_EQ(Logged(std::string("Plug-in NORVIK.NOTES was not repaired: the SETUP.INI of its source ") +
                     c.recorded +
                     " cannot be read and it was not found in the Source Directory; the installed plug-in is "
                     "left as it is"),
              !c.repaired)
        << Log();
    EXPECT_TRUE(Starting("Plugins to uninstall").empty()) << Log();
  }
}

// A subkey that is not a plain plug-in name would lead the uninstall and the install out of the
// plug-in directory: both operations log it and pass it over, and never delete it.
TEST_F(RemoveRepairTest, ASubkeyThatIsNoPluginNameIsSkippedByBoth) {
  InstallSilently({"NORVIK.NOTES"});
  const std::string odd = "../NORVIK.NOTES";
  SetRecordValue(odd, "Installed", "REG_DWORD", "1");
  SetRecordValue(odd, "InstallSource", "REG_SZ", "D:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES");
  const std::string skipped = "Recorded plug-in " + odd + " is not a usable plug-in name and is skipped";

  ASSERT_EQ(RunTool({"/REPAIR", "/SRCDIR=D:\\"}), 0);
  EXPECT_TRUE(Logged(skipped)) << Log();
  EXPECT_EQ(Starting("Plug-in to Repair"), std::vector<std::string>{"Plug-in to Repair NORVIK.NOTES"})
      << Log();
  EXPECT_TRUE(HasRecord(odd));

  fs::remove(install_ / "instlog.txt");
  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_EQ(Starting("Recorded plug-in"), std::vector<std::string>{skipped}) << "once per run: " << Log();
  EXPECT_EQ(Starting("Plugins to uninstall"), std::vector<std::string>{"Plugins to uninstall NORVIK.NOTES"});
  EXPECT_FALSE(HasRecord("NORVIK.NOTES"));
  EXPECT_TRUE(HasRecord(odd)) << "never deleted, so the root stays";
  EXPECT_TRUE(HasKey(kRoot));
}

// The failure box of the repair goes through the framework, so a response line answers it in an
// unattended run.
TEST_F(RemoveRepairTest, TheRepairFailureBoxIsAnsweredByTheResponseFile) {
  InstallSilently(kOffered);
  fs::remove(Source("UserData", "NORVIK.NOTES") / "notes.dll");

  ASSERT_EQ(RunTool({"/REPAIR", "/SRCDIR=D:\\"}, "messagebox ok NORVIK.NOTES\n"), 0);
  EXPECT_TRUE(Logged("Plugin NORVIK.NOTES was not re-installed, see previous messages")) << Log();
  EXPECT_EQ(Ending("was not re-installed, see previous messages"),
            std::vector<std::string>{"Plugin NORVIK.NOTES was not re-installed, see previous messages"})
      << "only the notes fail: " << Log();
  const std::string transcript = Transcript();
  EXPECT_NE(
      transcript.find("messagebox\n"
                      "  owner: desktop\n"
                      "  title: Stratos Plug-in Installation\n"
                      "  text: The plug-in NORVIK.NOTES could not be installed. The install log instlog.txt "
                      "in the client's install directory has the details.\n"
                      "  buttons: ok\n"
                      "  answer: ok (response line 1)\n"),
      std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("unused response line"), std::string::npos) << transcript;
  EXPECT_EQ(Output().find("messagebox"), std::string::npos) << Output();
}

} // namespace
