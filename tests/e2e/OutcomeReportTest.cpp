// What the tool says against what it did: each kind of run through the real program, with the log's
// closing lines, the boxes and the last page of the wizard compared with the machine afterwards.
#include <algorithm>
#include <string>
#include <vector>

#include "KeptListFixture.h"

namespace {

using e2e::Version;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::vector<std::string> kWizardRun = {"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"};
// The sample source holds plug-ins this PC cannot take: their report is the wizard's first page.
const std::string kPastReport = "wizard press next\n";
const std::vector<std::string> kConsoleUpgrade = {"/CALLER=TARNGUI", "/MINORUPG", "/SRCDIR=D:\\"};
const std::string kInstallerKey = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Plug-in Installer";
// A dependency the sample client does not meet.
const std::string kUnmet = "[Dependencies]\r\nHalden_Stratos=1,5\r\n";
const std::string kFailingUninstall =
    "[UninstallProgram]\r\nProgram=unins.exe\r\nCmdLine=/exit=1\r\nCheckReturnCode=Y\r\n";
const std::string kFailingPostInstall =
    "[PostInstallProgram]\r\nProgram=post.exe\r\nCmdLine=/exit=1\r\nCheckReturnCode=Y\r\n";

class OutcomeReportTest : public e2e::KeptListTest {
protected:
  fs::path PluginDir(const std::string& id) const { return install_ / "Plugins" / id; }
  bool HasRecord(const std::string& id) { return HasKey(e2e::kPluginRoot + "\\" + id); }

  // A run whose log and transcript are its own; its exit code.
  int Fresh(const std::vector<std::string>& args, const std::string& responses = {}) {
    fs::remove(install_ / "instlog.txt");
    fs::remove(root_ / "transcript.txt");
    return RunTool(args, responses);
  }
  // The entries of a list box of the completion page.
  Lines Listed(int listbox) const {
    const std::string page = Record("wizard page 120");
    Lines entries;
    const std::string head = "  listbox " + std::to_string(listbox) + ": ";
    std::size_t at = page.find(head);
    if (at == std::string::npos) return {"(no list " + std::to_string(listbox) + ")"};
    at = page.find('\n', at) + 1;
    while (page.compare(at, 9, "  entry: ") == 0) {
      const std::size_t end = page.find('\n', at);
      entries.push_back(page.substr(at + 9, end - at - 9));
      at = end + 1;
    }
    return entries;
  }
  // The texts of the message boxes the run showed.
  Lines Boxes() const {
    Lines texts;
    for (int n = 0;; ++n) {
      const std::string box = Record("messagebox", n);
      if (box.empty()) return texts;
      const std::size_t at = box.find("  text: ");
      texts.push_back(box.substr(at + 8, box.find('\n', at) - at - 8));
    }
  }
  std::string Summary() const {
    const Lines lines = e2e::LogMessages(Log());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->starts_with("ZELINPLG: Summary: ")) return it->substr(19);
    return "(no summary)";
  }
  void SetExitCodeReportsFailures() {
    ASSERT_EQ(RunBin("reg", {"add", kInstallerKey, "/v", "ExitCodeReportsFailures", "/t", "REG_DWORD", "/d",
                             "1", "/f"}),
              0)
        << Output();
  }
};

// The repair of a plug-in whose new source has a dependency this PC does not meet removes it, and
// the log says so and why.
TEST_F(OutcomeReportTest, ARepairThatRemovesAPluginSaysWhy) {
  Publish("ACME.DEP", {1, "[Base Files]\r\n1=dep.dll\r\n", {"dep.dll"}});
  InstallSilently({"ACME.DEP"});
  Publish("ACME.DEP", {1, kUnmet + "[Base Files]\r\n1=dep.dll\r\n", {"dep.dll"}});

  Repair();

  EXPECT_FALSE(HasRecord("ACME.DEP"));
  EXPECT_FALSE(fs::exists(PluginDir("ACME.DEP")));
  const std::string reason = "a part of the client it needs is not installed (see dependency.txt)";
  EXPECT_TRUE(Logged("Plug-in ACME.DEP can no longer be installed from "
                     "D:\\VUDEDUR\\ProdData\\TarnPlugin\\ACME.DEP and will be uninstalled: " +
                     reason))
      << Log();
  EXPECT_TRUE(
      Logged("Result: plug-in ACME.DEP was uninstalled: its dependencies are no longer met: " + reason))
      << Log();
  EXPECT_EQ(Summary(), "1 uninstalled for their dependencies");
}

// Remove-all with an uninstall program that fails: the plug-in and the root stay, and the log names
// the failure and counts it.
TEST_F(OutcomeReportTest, RemoveAllNamesAFailedUninstallAndSumsUp) {
  Publish("ACME.STAYS", {1, "[Base Files]\r\n1=unins.exe\r\n" + kFailingUninstall, {"unins.exe"}});
  Publish("ACME.GOES", {1, "[Base Files]\r\n1=goes.dll\r\n", {"goes.dll"}});
  InstallSilently({"ACME.STAYS", "ACME.GOES"});

  RemoveAll();

  EXPECT_TRUE(Logged("Unable to uninstall plugin ACME.STAYS")) << Log();
  EXPECT_TRUE(Logged("Result: plug-in ACME.STAYS was not uninstalled: Program " +
                     std::string("C:\\Program Files\\Vantix\\Plugins\\ACME.STAYS\\unins.exe") +
                     " ended with exit code 1"))
      << Log();
  EXPECT_TRUE(Logged("Result: plug-in ACME.GOES was uninstalled")) << Log();
  EXPECT_EQ(Summary(), "1 uninstalled, 1 failed");
  EXPECT_EQ(Installed("ACME.STAYS"), "0x1");
  EXPECT_TRUE(fs::exists(PluginDir("ACME.STAYS") / "unins.exe"));
  EXPECT_FALSE(HasRecord("ACME.GOES"));
  EXPECT_TRUE(HasKey(e2e::kPluginRoot));

  // The same run with the setting asks its caller to look.
  SetExitCodeReportsFailures();
  EXPECT_EQ(Fresh({"/REMOVEPROD"}), 4) << Log();
  EXPECT_EQ(Summary(), "1 failed");
}

// The console's upgrade page lists what changed: an updated plug-in, one that was up to date apart,
// and a source without a fix level is up to date, not missing. Only a plug-in really upgraded is
// named in the progress window.
TEST_F(OutcomeReportTest, TheUpgradePageListsOnlyWhatChanged) {
  Publish("ACME.FIXED", {1, "[Service]\r\nFixLevel=1\r\n[Base Files]\r\n1=f.dll\r\n", {"f.dll"}});
  Publish("ACME.PLAIN", {1, "[Base Files]\r\n1=p.dll\r\n", {"p.dll"}});
  InstallSilently({"ACME.FIXED", "ACME.PLAIN"});
  Publish("ACME.FIXED",
          {1,
           "[Service]\r\nFixLevel=2\r\n[Base Files]\r\n1=f.dll\r\n[Service Base Files]\r\n1=f.dll\r\n",
           {"f.dll"}});

  ASSERT_EQ(Fresh(kConsoleUpgrade, "wizard press finish\n"), 0) << Output();
  EXPECT_EQ(Listed(1018), Lines{"ACME.FIXED"}) << Transcript();
  EXPECT_EQ(Listed(1017), Lines{}) << Transcript();
  EXPECT_EQ(Listed(1019), Lines{"ACME.PLAIN"}) << Transcript();
  EXPECT_NE(Record("wizard page 120").find("  label 4119: Plug-ins already up to date:"), std::string::npos)
      << Transcript();
  EXPECT_FALSE(Logged("Plugin not found on Source Directory " +
                      std::string("D:\\VUDEDUR\\ProdData\\TarnPlugin\\ACME.PLAIN")))
      << Log();
  EXPECT_TRUE(Logged("Plug-in ACME.PLAIN is up to date: its source offers no service update")) << Log();
  EXPECT_EQ(Records("  text: Upgrading "), Lines{"  text: Upgrading ACME.FIXED..."}) << Transcript();
  EXPECT_EQ(Dword(e2e::kPluginRoot + "\\ACME.FIXED", "CurrentFixLevel"), "0x2");
  EXPECT_EQ(Summary(), "1 updated, 1 unchanged (already so)");

  // Nothing left to do: both are up to date, and the page lists none as updated.
  ASSERT_EQ(Fresh(kConsoleUpgrade, "wizard press finish\n"), 0) << Output();
  EXPECT_EQ(Listed(1018), Lines{}) << Transcript();
  EXPECT_EQ(Listed(1019), (Lines{"ACME.FIXED", "ACME.PLAIN"})) << Transcript();
  EXPECT_TRUE(Records("  text: Upgrading ").empty()) << Transcript();
}

// Removals in the wizard that do not end well get the box an install gets and are listed as not
// done; the record stays so that the next removal finishes the work.
TEST_F(OutcomeReportTest, AWizardRemovalThatFailsOrLeavesAFileIsReportedAsNotRemoved) {
  Publish("ACME.STAYS", {1, "[Base Files]\r\n1=unins.exe\r\n" + kFailingUninstall, {"unins.exe"}});
  Publish("ACME.PART", {1, "[Base Files]\r\n1=part.dll\r\n2=kept.dll\r\n", {"part.dll", "kept.dll"}});
  Publish("ACME.GOES", {1, "[Base Files]\r\n1=goes.dll\r\n", {"goes.dll"}});
  InstallSilently({"ACME.STAYS", "ACME.PART", "ACME.GOES"});
  const fs::path kept = PluginDir("ACME.PART") / "kept.dll";
  fs::permissions(kept, fs::perms::owner_write, fs::perm_options::remove);

  ASSERT_EQ(
      Fresh(kWizardRun, kPastReport +
                            "wizard uncheck ACME.STAYS\nwizard uncheck ACME.PART\nwizard uncheck ACME.GOES\n"
                            "wizard press next\nmessagebox ok\nmessagebox ok\nwizard press finish\n"),
      0)
      << Output();

  EXPECT_EQ(
      Boxes(),
      (Lines{"The plug-in ACME.PART could not be removed completely. The install log instlog.txt in the "
             "client's install directory has the details.",
             "The plug-in ACME.STAYS could not be removed completely. The install log instlog.txt in "
             "the client's install directory has the details."}))
      << Transcript();
  EXPECT_EQ(Listed(1017), Lines{"ACME.GOES"}) << Transcript();
  EXPECT_EQ(Listed(1019), (Lines{"ACME.PART", "ACME.STAYS"})) << Transcript();
  EXPECT_EQ(Installed("ACME.STAYS"), "0x1");
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(Installed("ACME.PART"), "0x0");
  EXPECT_FALSE(HasRecord("ACME.GOES"));
  EXPECT_TRUE(Logged("Result: plug-in ACME.PART was not uninstalled completely: Unable to delete file " +
                     std::string("C:\\Program Files\\Vantix\\Plugins\\ACME.PART\\kept.dll") +
                     " when uninstalling ACME.PART, rc=5"))
      << Log();
  EXPECT_EQ(Summary(), "1 uninstalled, 1 done in part, 1 failed");

  // Once the file can go, the next removal finishes the plug-in.
  fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(Fresh({"/REMOVE=ACME.PART"}), 0) << Output();
  EXPECT_FALSE(HasRecord("ACME.PART")) << Log();
  EXPECT_TRUE(Logged("Result: plug-in ACME.PART was uninstalled")) << Log();
}

// Cancelling for lack of space is logged with the figures, and the last page says the run was
// cancelled and lists what was not done.
TEST_F(OutcomeReportTest, ACancelForLackOfSpaceIsLoggedAndShown) {
  Publish("ACME.BIG", {1, "[Base Files]\r\n1=big.dll\r\n", {"big.dll"}});
  e2e::WriteFile(root_ / "free-space", "C: 100\n");

  ASSERT_EQ(Fresh(kWizardRun,
                  kPastReport +
                      "wizard check ACME.BIG\nwizard press next\nmessagebox cancel\nwizard press finish\n"),
            0)
      << Output();

  EXPECT_FALSE(HasRecord("ACME.BIG"));
  EXPECT_EQ(Listed(1018), Lines{}) << Transcript();
  EXPECT_EQ(Listed(1019), Lines{"ACME.BIG"}) << Transcript();
  EXPECT_NE(
      Record("wizard page 120")
          .find("  label 4031: The plug-in installation was cancelled: nothing was installed or removed."),
      std::string::npos)
      << Transcript();
  EXPECT_TRUE(
      Logged("The selected plug-ins need 522 bytes on C:\\Program Files\\Vantix and 100 are free: the user "
             "cancelled the installation, nothing was installed or removed"))
      << Log();
  EXPECT_TRUE(Logged("Result: plug-in ACME.BIG was not installed: the installation was cancelled")) << Log();
  EXPECT_EQ(Summary(), "1 cancelled");
  // The selection of 522 bytes needs 1 thousand, rounded up.
  EXPECT_EQ(Records("  edit 1024: "), (Lines{"  edit 1024: 0", "  edit 1024: 1"})) << Transcript();

  SetExitCodeReportsFailures();
  EXPECT_EQ(Fresh(kWizardRun,
                  kPastReport +
                      "wizard check ACME.BIG\nwizard press next\nmessagebox cancel\nwizard press finish\n"),
            5);
}

// An uninstall logs no failure for a language directory that never existed, and a file a plug-in
// lays down both as a System file and as a service System file is deleted once.
TEST_F(OutcomeReportTest, AnUninstallLogsNoFailureForWhatNeverExistedNorDeletesTwice) {
  Publish("ACME.NOLANG", {1, "[Service]\r\nFixLevel=1\r\n[System Files]\r\n1=twice.dll\r\n", {"twice.dll"}});
  InstallSilently({"ACME.NOLANG"});
  Publish("ACME.NOLANG",
          {1,
           "[Service]\r\nFixLevel=2\r\n[System Files]\r\n1=twice.dll\r\n[Service System Files]\r\n"
           "1=twice.dll\r\n",
           {"twice.dll"}});
  Upgrade();
  ASSERT_EQ(Dword(e2e::kPluginRoot + "\\ACME.NOLANG", "CurrentFixLevel"), "0x2") << Log();

  ASSERT_EQ(Fresh({"/REMOVE=ACME.NOLANG"}), 0) << Output();

  EXPECT_FALSE(HasRecord("ACME.NOLANG")) << Log();
  EXPECT_FALSE(fs::exists(System() / "twice.dll"));
  const std::string log = Log();
  EXPECT_EQ(log.find("Unable to"), std::string::npos) << log;
  EXPECT_EQ(log.find("ErrorCode: 2"), std::string::npos) << log;
  EXPECT_TRUE(Logged("Result: plug-in ACME.NOLANG was uninstalled")) << log;
}

// A post-install program that fails leaves the plug-in installed: the box and the log say so, and
// a repair runs the program again.
TEST_F(OutcomeReportTest, AFailedPostInstallProgramLeavesThePluginInstalledAndARepairRunsItAgain) {
  Publish("ACME.POST", {1, "[Base Files]\r\n1=post.exe\r\n" + kFailingPostInstall, {"post.exe"}});

  ASSERT_EQ(
      Fresh(kWizardRun,
            kPastReport + "wizard check ACME.POST\nwizard press next\nmessagebox ok\nwizard press finish\n"),
      0)
      << Output();

  EXPECT_EQ(Installed("ACME.POST"), "0x1");
  EXPECT_EQ(Boxes(),
            Lines{"The plug-in ACME.POST was installed, but the program it runs after its installation "
                  "failed. A repair of the client runs the program again. The install log instlog.txt in the "
                  "client's install directory has the details."})
      << Transcript();
  EXPECT_EQ(Listed(1019), Lines{"ACME.POST"}) << Transcript();
  EXPECT_TRUE(
      Logged("Plug-in ACME.POST stays installed, but its PostInstallProgram failed; a repair (/REPAIR) runs "
             "the program again"))
      << Log();
  EXPECT_EQ(Summary(), "1 done in part");

  const auto runs = [this] {
    const std::string log = e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
    std::size_t count = 0;
    for (std::size_t at = log.find("end exit=1"); at != std::string::npos;
         at = log.find("end exit=1", at + 1))
      ++count;
    return count;
  };
  ASSERT_EQ(runs(), 1u);
  Repair();
  EXPECT_EQ(runs(), 2u) << Log();
  EXPECT_TRUE(Logged("Result: plug-in ACME.POST was repaired, but not completely: Program " +
                     std::string("C:\\Program Files\\Vantix\\Plugins\\ACME.POST\\post.exe") +
                     " ended with exit code 1; Plug-in ACME.POST stays installed, but its PostInstallProgram "
                     "failed; a repair (/REPAIR) runs the program again"))
      << Log();
}

} // namespace

namespace {

enum class RunKind {
  kSilentInstall,
  kSilentRemove,
  kWizardInstall,
  kWizardRemove,
  kRemoveOne,
  kRepair,
  kConsoleUpgrade
};
enum class End { kDone, kAlreadySo, kPartly, kFailed };

// Every kind of run against every way a plug-in's work ends: the log's result line and summary, the
// boxes, the last page and the exit code agree with each other and with the machine.
TEST_F(OutcomeReportTest, TheLogThePageTheBoxesAndTheExitAgreeWithTheMachine) {
  struct Row {
    const char* id;
    RunKind run;
    std::string sections;
    std::vector<std::string> files;
    bool installedBefore;
    std::string readOnly; // a file of the plug-in's directory made read-only before the run
    End end;
    std::string result; // the result line after "Result: plug-in <id> "
  };
  const std::string base = "[Base Files]\r\n1=a.dll\r\n";
  const std::string missing = "[Base Files]\r\n1=a.dll\r\n2=gone.dll\r\n";
  const std::vector<std::string> a = {"a.dll"};
  const std::string unins = "[Base Files]\r\n1=a.dll\r\n2=unins.exe\r\n" + kFailingUninstall;
  const std::string post = "[Base Files]\r\n1=a.dll\r\n2=post.exe\r\n" + kFailingPostInstall;
  const std::string fix = "[Service]\r\nFixLevel=1\r\n" + base + "[Service Base Files]\r\n1=a.dll\r\n";
  const Row rows[] = {
      {"T.SI.DONE", RunKind::kSilentInstall, base, a, false, "", End::kDone, "was installed"},
      {"T.SI.SAME", RunKind::kSilentInstall, base, a, true, "", End::kAlreadySo, "was already installed"},
      {"T.SI.FAIL", RunKind::kSilentInstall, missing, a, false, "", End::kFailed, "was not installed: "},
      {"T.SI.PART",
       RunKind::kSilentInstall,
       post,
       {"a.dll", "post.exe"},
       false,
       "",
       End::kPartly,
       "was installed, but not completely: "},
      {"T.SR.DONE", RunKind::kSilentRemove, base, a, true, "", End::kDone, "was uninstalled"},
      {"T.SR.NONE", RunKind::kSilentRemove, base, a, false, "", End::kAlreadySo, "was not installed"},
      {"T.SR.FAIL",
       RunKind::kSilentRemove,
       unins,
       {"a.dll", "unins.exe"},
       true,
       "",
       End::kFailed,
       "was not uninstalled: "},
      {"T.SR.PART", RunKind::kSilentRemove, base, a, true, "a.dll", End::kPartly,
       "was not uninstalled completely: "},
      {"T.WI.DONE", RunKind::kWizardInstall, base, a, false, "", End::kDone, "was installed"},
      {"T.WI.FAIL", RunKind::kWizardInstall, missing, a, false, "", End::kFailed, "was not installed: "},
      {"T.WI.PART",
       RunKind::kWizardInstall,
       post,
       {"a.dll", "post.exe"},
       false,
       "",
       End::kPartly,
       "was installed, but not completely: "},
      {"T.WR.DONE", RunKind::kWizardRemove, base, a, true, "", End::kDone, "was uninstalled"},
      {"T.WR.FAIL",
       RunKind::kWizardRemove,
       unins,
       {"a.dll", "unins.exe"},
       true,
       "",
       End::kFailed,
       "was not uninstalled: "},
      {"T.WR.PART", RunKind::kWizardRemove, base, a, true, "a.dll", End::kPartly,
       "was not uninstalled completely: "},
      {"T.RO.DONE", RunKind::kRemoveOne, base, a, true, "", End::kDone, "was uninstalled"},
      {"T.RO.PART", RunKind::kRemoveOne, base, a, true, "a.dll", End::kPartly,
       "was not uninstalled completely: "},
      {"T.RP.DONE", RunKind::kRepair, base, a, true, "", End::kDone, "was repaired"},
      {"T.RP.PART",
       RunKind::kRepair,
       post,
       {"a.dll", "post.exe"},
       true,
       "",
       End::kPartly,
       "was repaired, but not completely: "},
      {"T.UP.DONE", RunKind::kConsoleUpgrade, fix, a, true, "", End::kDone, "was updated"},
      {"T.UP.SAME", RunKind::kConsoleUpgrade, base, a, true, "", End::kAlreadySo, "is up to date"},
      {"T.UP.FAIL", RunKind::kConsoleUpgrade, fix + "2=gone.dll\r\n", a, true, "", End::kFailed,
       "was not updated: "},
  };
  SetExitCodeReportsFailures();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // Laid down whole first (a failing program or a missing file comes with the source of the run).
    if (row.installedBefore) {
      Publish(row.id, {1, base, a});
      std::string list = "[Plugins]\r\n" + std::string(row.id) + "=YES\r\n";
      e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", list);
      ASSERT_EQ(Fresh({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0) << Log();
      // Its record and kept list say what the run's plug-in has.
      if (row.run == RunKind::kSilentRemove || row.run == RunKind::kWizardRemove ||
          row.run == RunKind::kRemoveOne) {
        Publish(row.id, {1, row.sections, row.files});
        std::string again = "[Plugins]\r\n" + std::string(row.id) + "=NO\r\n" + row.id + "=YES\r\n";
        if (row.sections != base) {
          // Reinstalled with its program: removed first, then installed from the new source.
          e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", again);
          ASSERT_EQ(Fresh({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0) << Log();
        }
      }
    }
    Publish(row.id, {1, row.sections, row.files});
    if (!row.readOnly.empty())
      fs::permissions(PluginDir(row.id) / row.readOnly, fs::perms::owner_write, fs::perm_options::remove);
    const std::string id = row.id;
    const bool bad = row.end == End::kPartly || row.end == End::kFailed;
    int exit = -1;
    switch (row.run) {
    case RunKind::kSilentInstall:
    case RunKind::kSilentRemove:
      e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI",
                     "[Plugins]\r\n" + id + (row.run == RunKind::kSilentInstall ? "=YES\r\n" : "=NO\r\n"));
      exit = Fresh({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"});
      break;
    case RunKind::kWizardInstall:
    case RunKind::kWizardRemove: {
      // Every other plug-in of the source keeps its state: checked when installed.
      std::string answers =
          (row.run == RunKind::kWizardInstall ? "wizard check " : "wizard uncheck ") + id + "\n";
      answers += "wizard press next\n";
      if (bad) answers += "messagebox ok\n";
      exit = Fresh(kWizardRun, kPastReport + answers + "wizard press finish\n");
      break;
    }
    case RunKind::kRemoveOne: exit = Fresh({"/REMOVE=" + id}); break;
    case RunKind::kConsoleUpgrade: exit = Fresh(kConsoleUpgrade, "wizard press finish\n"); break;
    case RunKind::kRepair:
      // Only this plug-in is repaired: the others' records are out of the way for the run.
      exit = Fresh({"/REPAIR", "/SRCDIR=D:\\"}, bad ? "messagebox ok\n" : "");
      break;
    }
    // The machine.
    const bool install = row.run == RunKind::kSilentInstall || row.run == RunKind::kWizardInstall ||
                         row.run == RunKind::kRepair;
    const std::string state = Installed(id);
    const char* expectedState = "(none)";
    if (row.run == RunKind::kConsoleUpgrade) {
      expectedState = "0x1";
      EXPECT_EQ(Dword(e2e::kPluginRoot + "\\" + id, "CurrentFixLevel"),
                row.end == End::kDone ? "0x1" : "0x0");
    } else if (install) {
      expectedState = row.end == End::kFailed ? "(none)" : "0x1";
    } else if (row.end == End::kFailed || row.end == End::kPartly) {
      expectedState = row.end == End::kFailed ? "0x1" : "0x0";
    }
    EXPECT_EQ(state, expectedState) << Log();
    // The log: one result line for the plug-in, in the words of the machine's state.
    const Lines lines = e2e::LogMessages(Log());
    Lines results;
    for (const std::string& line : lines)
      if (line.starts_with("ZELINPLG: Result: plug-in " + id + " ")) results.push_back(line);
    ASSERT_EQ(results.size(), 1u) << Log();
    const std::string said = results[0].substr(std::string("ZELINPLG: Result: plug-in " + id + " ").size());
    EXPECT_TRUE(said.starts_with(row.result)) << said;
    if (bad) {
      EXPECT_GT(said.size(), row.result.size()) << "a reason is named: " << said;
    }
    const std::string summary = Summary();
    const char* counted = row.end == End::kFailed      ? "1 failed"
                          : row.end == End::kPartly    ? "1 done in part"
                          : row.end == End::kAlreadySo ? "1 unchanged (already so)"
                                                       : "";
    if (*counted) {
      EXPECT_NE(summary.find(counted), std::string::npos) << summary;
    }
    // The boxes: one that names the plug-in for each ending that is not good, in runs with windows
    // (a service update that fails has none: its page says it).
    const bool windows = row.run == RunKind::kWizardInstall || row.run == RunKind::kWizardRemove ||
                         row.run == RunKind::kRepair;
    std::size_t named = 0;
    for (const std::string& box : Boxes()) named += box.find(" " + id + " ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, windows && bad ? 1u : 0u) << Transcript();
    // The last page of the wizard lists it where the machine says.
    const auto lists = [&](int list) {
      const Lines entries = Listed(list);
      return std::find(entries.begin(), entries.end(), id) != entries.end();
    };
    if (row.run == RunKind::kWizardInstall || row.run == RunKind::kWizardRemove) {
      EXPECT_EQ(lists(1018), install && row.end == End::kDone) << Transcript();
      EXPECT_EQ(lists(1017), !install && row.end == End::kDone) << Transcript();
      EXPECT_EQ(lists(1019), bad) << Transcript();
    }
    if (row.run == RunKind::kConsoleUpgrade) {
      EXPECT_EQ(lists(1018), row.end == End::kDone) << Transcript();
      EXPECT_EQ(lists(1019), row.end == End::kAlreadySo) << Transcript();
      EXPECT_EQ(lists(1017), bad) << Transcript();
    }
    // The exit code, with the setting that lets it speak.
    EXPECT_EQ(exit, bad ? 4 : 0) << Log();
    // Out of the way of the next rows' runs.
    if (!row.readOnly.empty())
      fs::permissions(PluginDir(row.id) / row.readOnly, fs::perms::owner_write, fs::perm_options::add);
    (void)RunBin("reg", {"delete", e2e::kPluginRoot + "\\" + id, "/f"}); // gone already after a removal
    fs::remove_all(PluginDir(id));
    fs::remove_all(Source(id));
  }
}

} // namespace
