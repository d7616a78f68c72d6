// The interactive wizard through the real program: the pages as the transcript records them (the
// dependency report, the selection with its size field, the completion lists), the user's answers
// from the response file, and what Next leaves in the machine and the log.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::vector<std::string> kInstallRun = {"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"};
const std::string kPluginsKey = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_"
                                "Components\\Halden Stratos\\Plugins\\";
// Declared sizes of the test plug-ins; each needs its size and the allowance of 512 bytes on the
// disk (see RequiredKb).
constexpr int kSizeA = 1'000'000;
constexpr int kSizeC = 2'500'000;

class WizardRunTest : public MachineTest {
protected:
  fs::path Tree() const { return root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin"; }

  // A plug-in without files of its own that declares `size` bytes, in the client's language.
  void Publish(const std::string& id, int size, const std::string& extra = {}) {
    e2e::WriteFile(Tree() / id / "SETUP.INI",
                   "[Plugin Info]\r\nVendorID=" + id + "\r\nName=" + id +
                       "\r\nSupportLumen=YES\r\nVersion=1\r\nSize=" + std::to_string(size) + "\r\n" + extra);
    e2e::WriteFile(Tree() / id / "MRI2924" / "MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\n");
  }
  // What the size field shows for a plug-in of `size` declared bytes, rounded up.
  static std::string RequiredKb(int size) { return std::to_string((size + 512 + 999) / 1000); }

  // Installs `ids` with a silent run, then forgets that run's log and transcript.
  void InstallSilently(const Lines& ids) {
    std::string list = "[Plugins]\r\n";
    for (const std::string& id : ids) list += id + "=YES\r\n";
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", list);
    ASSERT_EQ(RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0) << Output();
    for (const std::string& id : ids) ASSERT_TRUE(Installed(id)) << id << "\n" << Log();
    fs::remove(install_ / "instlog.txt");
    fs::remove(root_ / "transcript.txt");
  }
  bool Installed(const std::string& id) { return RunBin("reg", {"query", kPluginsKey + id}) == 0; }

  Lines Messages() const {
    Lines lines;
    for (const std::string& line : e2e::LogMessages(Log()))
      lines.push_back(line.rfind("ZELINPLG: ", 0) == 0 ? line.substr(10) : line);
    return lines;
  }
  bool Logged(const std::string& message) const {
    const Lines lines = Messages();
    return std::find(lines.begin(), lines.end(), message) != lines.end();
  }
};

// Two installed plug-ins and a new one: the installed two start checked, the size field counts only
// the new one while it is checked, and a change of an installed entry leaves it as it was. Without
// a blocked plug-in the selection page is the first and offers no Back. Cancel answered No keeps
// the page and its check states; Next then installs the new plug-in and leaves the others.
TEST_F(WizardRunTest, SelectionPageSizeFieldCancelNoAndNext) {
  MakeMachine(false);
  Publish("ACME.ALPHA", kSizeA);
  Publish("ACME.BETA", kSizeA);
  Publish("ACME.GAMMA", kSizeC);
  ASSERT_NO_FATAL_FAILURE(InstallSilently({"ACME.ALPHA", "ACME.BETA"}));

  ASSERT_EQ(RunTool(kInstallRun, "wizard check ACME.GAMMA\n"
                                 "wizard uncheck ACME.GAMMA\n"
                                 "wizard uncheck ACME.ALPHA\n"
                                 "wizard check ACME.ALPHA\n"
                                 "wizard check ACME.GAMMA\n"
                                 "wizard press cancel\n"
                                 "messagebox no cancel the plug-in installation\n"
                                 "wizard press next\n"
                                 "wizard press finish\n"),
            0)
      << Output();

  EXPECT_EQ(Record("wizard open"), "wizard open\n  owner: desktop\n  title: Stratos Plug-in Installation\n"
                                   "  layout: left to right\n  page: 112\n  page: 120\n");
  EXPECT_EQ(Record("wizard page 112"),
            "wizard page 112\n  title: Stratos Plug-in Installation\n"
            "  label 1013: Check each plug-in that you want to have on this PC. Clear the check mark of an "
            "installed plug-in to remove it. Select Next to make the changes.\n"
            "  checklist 1014: 3 entries\n  entry: [x] ACME.ALPHA\n  entry: [x] ACME.BETA\n"
            "  entry: [ ] ACME.GAMMA\n  edit 1024: 0\n  enabled: next cancel\n");
  // The size field after each change: GAMMA counted, GAMMA not, ALPHA's changes leave it as it was.
  const std::string gamma = "  edit 1024: " + RequiredKb(kSizeC);
  EXPECT_EQ(Records("  edit 1024: "),
            (Lines{"  edit 1024: 0", gamma, "  edit 1024: 0", "  edit 1024: 0", "  edit 1024: 0", gamma}))
      << Transcript();
  EXPECT_EQ(Record("messagebox"),
            "messagebox\n  owner: wizard page 112\n  title: Stratos Plug-in Installation\n"
            "  text: Do you want to cancel the plug-in installation?\n  buttons: yes no\n"
            "  answer: no (response line 7)\n");

  EXPECT_TRUE(Installed("ACME.GAMMA")) << Log();
  EXPECT_TRUE(Installed("ACME.ALPHA"));
  EXPECT_TRUE(Installed("ACME.BETA"));
  EXPECT_TRUE(Logged("Plugin ACME.ALPHA already installed on PC")) << Log();
  EXPECT_TRUE(Logged("Plugin ACME.BETA already installed on PC")) << Log();
  EXPECT_TRUE(Logged("Installing: ACME.GAMMA")) << Log();
  // The install progress window belongs to the sheet.
  EXPECT_EQ(Record("progress 122 open"), "progress 122 open\n  owner: wizard page 112\n"
                                         "  title: Stratos Plug-in Installation\n")
      << Transcript();
  EXPECT_EQ(
      Record("wizard page 120"),
      "wizard page 120\n  title: Plug-in Installation Complete\n  label 4029: Plug-ins removed:\n"
      "  listbox 1017: 0 entries\n  label 4030: Plug-ins installed:\n  listbox 1018: 1 entry\n"
      "  entry: ACME.GAMMA\n"
      "  label 4119: Plug-ins not installed or not removed (see instlog.txt):\n  listbox 1019: 0 entries\n"
      "  label 4031: The plug-in installation is complete. Select Finish to close the wizard.\n"
      "  enabled: finish cancel\n")
      << Transcript();
  EXPECT_EQ(Records("wizard close"), Lines{"wizard close finish"});
  EXPECT_EQ(Records("unused response line"), Lines{}) << Transcript();
}

// Unchecking an installed plug-in and checking a new one: Next removes the one and installs the
// other, and the completion page lists each where it belongs.
TEST_F(WizardRunTest, CompletionListsWhatWasInstalledAndRemoved) {
  MakeMachine(false);
  Publish("ACME.ALPHA", kSizeA);
  Publish("ACME.GAMMA", kSizeC);
  ASSERT_NO_FATAL_FAILURE(InstallSilently({"ACME.ALPHA"}));

  ASSERT_EQ(RunTool(kInstallRun, "wizard uncheck ACME.ALPHA\nwizard check ACME.GAMMA\nwizard press next\n"
                                 "wizard press finish\n"),
            0)
      << Output();

  EXPECT_FALSE(Installed("ACME.ALPHA")) << Log();
  EXPECT_TRUE(Installed("ACME.GAMMA")) << Log();
  const std::string completion = Record("wizard page 120");
  EXPECT_NE(completion.find("  listbox 1017: 1 entry\n  entry: ACME.ALPHA\n"), std::string::npos)
      << completion;
  EXPECT_NE(completion.find("  listbox 1018: 1 entry\n  entry: ACME.GAMMA\n"), std::string::npos)
      << completion;
  EXPECT_EQ(Records("  text: Uninstalling ACME.ALPHA..."), Lines{"  text: Uninstalling ACME.ALPHA..."});
}

// A plug-in that became blocked after it was installed is not offered, so the selection never
// removes it; the report page comes first and the selection page offers Back to it.
TEST_F(WizardRunTest, ABlockedPluginIsNeverListedAndBackLeadsToTheReport) {
  MakeMachine(false);
  Publish("ACME.ALPHA", kSizeA);
  Publish("ACME.OLD", kSizeA);
  ASSERT_NO_FATAL_FAILURE(InstallSilently({"ACME.OLD"}));
  Publish("ACME.OLD", kSizeA, "LumenMaxRelease=V5R1M0\r\n");

  ASSERT_EQ(RunTool(kInstallRun,
                    "wizard press next\nwizard press back\nwizard press next\nwizard press next\n"
                    "wizard press finish\n"),
            0)
      << Output();

  EXPECT_EQ(Records("wizard page"), (Lines{"wizard page 121", "wizard page 112", "wizard page 121",
                                           "wizard page 112", "wizard page 120"}))
      << Transcript();
  const std::string selection = Record("wizard page 112");
  EXPECT_NE(selection.find("  checklist 1014: 1 entry\n  entry: [ ] ACME.ALPHA\n"), std::string::npos)
      << selection;
  EXPECT_NE(selection.find("  enabled: back next cancel\n"), std::string::npos) << selection;
  EXPECT_NE(Record("wizard page 121").find("  enabled: next cancel help\n"), std::string::npos)
      << Transcript();
  EXPECT_TRUE(Installed("ACME.OLD"));
  EXPECT_EQ(Log().find("ACME.OLD already installed"), std::string::npos) << Log();
}

// During a major upgrade the plug-ins of zelpreviousplugins.ini start checked though they are not
// installed, and the size field counts them; unchecking one goes back to 0 and no further, and Next
// installs it from the source the list records.
TEST_F(WizardRunTest, MajorUpgradePrechecksThePreviousPluginsAndCountsTheirSpace) {
  MakeMachine(false);
  Publish("ACME.ALPHA", kSizeA);
  Publish("ACME.GAMMA", kSizeC);
  e2e::WriteFile(root_ / "drive_c" / "Windows" / "Temp" / "zelpreviousplugins.ini",
                 "[ACME.ALPHA]\r\nInstallSource=D:\\VUDEDUR\\ProdData\\TarnPlugin\\ACME.ALPHA\r\n");

  ASSERT_EQ(
      RunTool({"/CALLER=WI", "/MAJORUPG", "/SRCDIR=D:\\"},
              "wizard uncheck ACME.ALPHA\nwizard check ACME.ALPHA\nwizard press next\nwizard press finish\n"),
      0)
      << Output();

  const std::string selection = Record("wizard page 112");
  EXPECT_NE(selection.find("  entry: [x] ACME.ALPHA\n  entry: [ ] ACME.GAMMA\n  edit 1024: " +
                           RequiredKb(kSizeA) + "\n"),
            std::string::npos)
      << selection;
  EXPECT_EQ(Records("  edit 1024: "), (Lines{"  edit 1024: " + RequiredKb(kSizeA), "  edit 1024: 0",
                                             "  edit 1024: " + RequiredKb(kSizeA)}))
      << Transcript();
  EXPECT_TRUE(Records("messagebox").empty()) << "no space question\n" << Transcript();
  EXPECT_TRUE(Installed("ACME.ALPHA")) << Log();
  EXPECT_FALSE(Installed("ACME.GAMMA"));
  EXPECT_TRUE(Logged("Installing: ACME.ALPHA")) << Log();
}

struct Direction {
  const char* name;
  std::vector<std::string> options; // for make-machine
  const char* layout;
};

class WizardDirectionTest : public WizardRunTest, public ::testing::WithParamInterface<Direction> {};

// The sheet reads right to left on a Hebrew (or Arabic) code page only when the client's language
// is a right-to-left one too.
TEST_P(WizardDirectionTest, TheSheetsLayoutFollowsTheCodePageAndTheClientsLanguage) {
  MakeMachine(true, GetParam().options);
  ASSERT_EQ(RunTool(kInstallRun, "wizard press next\nwizard press cancel\nmessagebox yes\n"), 0) << Output();
  const std::string open = Record("wizard open");
  EXPECT_NE(open.find(std::string("  layout: ") + GetParam().layout + "\n"), std::string::npos) << open;
}

INSTANTIATE_TEST_SUITE_P(
    Machines, WizardDirectionTest,
    ::testing::Values(Direction{"HebrewClientOnHebrewCodePage", {"--language", "MRI2961"}, "right to left"},
                      Direction{"EnglishClientOnHebrewCodePage", {"--codepage", "1255"}, "left to right"},
                      Direction{"HebrewClientOnWesternCodePage",
                                {"--language", "MRI2961", "--codepage", "1252"},
                                "left to right"},
                      Direction{"EnglishClientOnWesternCodePage", {}, "left to right"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Hebrew client is offered the two samples that come in Hebrew, in Hebrew, right to left.
TEST_F(WizardRunTest, AHebrewClientSeesItsPluginsRightToLeft) {
  MakeMachine(true, {"--language", "MRI2961"});
  ASSERT_EQ(RunTool(kInstallRun, "wizard press next\nwizard check NORVIK.NOTES\nwizard press next\n"
                                 "wizard press finish\n"),
            0)
      << Output();
  const std::string selection = Record("wizard page 112");
  EXPECT_NE(
      selection.find("  checklist 1014: 2 entries\n  entry: [ ] NORVIK.COUNSEL\n  entry: [ ] NORVIK.NOTES\n"),
      std::string::npos)
      << selection;
  EXPECT_EQ(selection.find("Check each plug-in"), std::string::npos) << "the Hebrew library's texts\n"
                                                                     << selection;
  EXPECT_TRUE(Installed("NORVIK.NOTES")) << Log();
  EXPECT_TRUE(fs::exists(install_ / "MRI2961" / "NORVIK.NOTES" / "notesmri.dll")) << Log();
}

// /DEPENDENCIES shows the report as it stands: without its byte-order mark and the line breaks
// around it, the breaks inside kept; Finish only, and Cancel closes without a question.
TEST_F(WizardRunTest, TheReportPageShowsTheReportCleanedAndOffersFinish) {
  MakeMachine(false);
  const std::u16string report = u"\uFEFF\r\n\r\nCannot install: ACME.X\r\n\r\n\tneeds ACME.Y\r\n\r\n";
  std::string bytes;
  for (char16_t c : report) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  e2e::WriteFile(install_ / "dependency.txt", bytes);

  ASSERT_EQ(RunTool({"/DEPENDENCIES"}, "wizard press cancel\n"), 0) << Output();

  const std::string page = Record("wizard page 121");
  EXPECT_NE(page.find("  edit 1015: Cannot install: ACME.X\n  edit 1015:\n  edit 1015: \\tneeds ACME.Y\n"
                      "  enabled: finish cancel help\n"),
            std::string::npos)
      << page;
  EXPECT_TRUE(Records("messagebox").empty()) << Transcript();
  EXPECT_EQ(Records("wizard close"), Lines{"wizard close cancel"});
}

TEST_F(WizardRunTest, AMissingReportShowsAnEmptyPage) {
  MakeMachine(false);
  ASSERT_EQ(RunTool({"/DEPENDENCIES"}, "wizard press help\nwizard press finish\n"), 0) << Output();
  const std::string page = Record("wizard page 121");
  EXPECT_NE(page.find("  edit 1015:\n  enabled: finish cancel help\n"), std::string::npos) << page;
  EXPECT_TRUE(Records("messagebox").empty()) << Transcript();
  const std::string help = Record("help");
  EXPECT_EQ(
      help.rfind("help\n  owner: wizard page 121\n  file: C:\\Program Files\\Vantix\\MRI2924\\zelinplg.hlp",
                 0),
      0u)
      << help;
  EXPECT_NE(help.find("  topic: 131193\n"), std::string::npos) << help;
  EXPECT_EQ(Records("wizard close"), Lines{"wizard close finish"});
}

// Next when some plug-in can still be chosen, Finish when every one is blocked; either way Cancel
// during an install asks first.
TEST_F(WizardRunTest, TheReportPageOffersFinishWhenEveryPluginIsBlocked) {
  MakeMachine(false);
  Publish("ACME.OLD", kSizeA, "LumenMaxRelease=V5R1M0\r\n");
  ASSERT_EQ(RunTool(kInstallRun, "wizard press cancel\nmessagebox no\nwizard press finish\n"), 0) << Output();
  EXPECT_NE(Record("wizard page 121").find("  enabled: finish cancel help\n"), std::string::npos)
      << Transcript();
  EXPECT_EQ(Records("messagebox").size(), 1u) << Transcript();
  EXPECT_EQ(Records("wizard close"), Lines{"wizard close finish"});
}

// A disk too full for the selection: the question comes back on each Retry while the disk stays
// full, and Cancel installs nothing; once the owner freed space (the machine's cap raised), the
// same selection installs without a question.
TEST_F(WizardRunTest, NotEnoughSpaceAsksAgainOnRetryAndCancelInstallsNothing) {
  MakeMachine(false, {"--free-space", "C:", "1000000"});
  Publish("ACME.GAMMA", kSizeC);
  const std::string answers = "wizard check ACME.GAMMA\nwizard press next\n"
                              "messagebox retry not enough free disk space\n"
                              "messagebox cancel not enough free disk space\nwizard press finish\n";
  ASSERT_EQ(RunTool(kInstallRun, answers), 0) << Output();
  EXPECT_EQ(Records("  text: There is not enough free disk space").size(), 2u) << Transcript();
  EXPECT_NE(Record("wizard page 120").find("  listbox 1018: 0 entries\n"), std::string::npos) << Transcript();
  EXPECT_FALSE(Installed("ACME.GAMMA")) << Log();

  e2e::WriteFile(root_ / "free-space", "C: 3000000\n");
  fs::remove(root_ / "transcript.txt");
  ASSERT_EQ(RunTool(kInstallRun, "wizard check ACME.GAMMA\nwizard press next\nwizard press finish\n"), 0)
      << Output();
  EXPECT_TRUE(Records("messagebox").empty()) << Transcript();
  EXPECT_TRUE(Installed("ACME.GAMMA")) << Log();
}

// The whole interactive install from D:\ with the samples: report, selection, install, completion.
TEST_F(WizardRunTest, AWholeInstallFromTheSampleDrive) {
  MakeMachine(true);
  ASSERT_EQ(RunTool(kInstallRun, "wizard press next\nwizard check NORVIK.LEDGER\nwizard check NORVIK.NOTES\n"
                                 "wizard press next\nwizard press finish\n"),
            0)
      << Output();
  EXPECT_EQ(Records("wizard page"), (Lines{"wizard page 121", "wizard page 112", "wizard page 112 update",
                                           "wizard page 112 update", "wizard page 120"}))
      << Transcript();
  const std::string selection = Record("wizard page 112");
  EXPECT_NE(
      selection.find("  checklist 1014: 3 entries\n  entry: [ ] NORVIK.COUNSEL\n  entry: [ ] NORVIK.LEDGER\n"
                     "  entry: [ ] NORVIK.NOTES\n  edit 1024: 0\n  enabled: back next cancel\n"),
      std::string::npos)
      << selection;
  EXPECT_NE(Record("wizard page 120")
                .find("  listbox 1018: 2 entries\n  entry: NORVIK.LEDGER\n  entry: NORVIK.NOTES\n"),
            std::string::npos)
      << Transcript();
  EXPECT_TRUE(Installed("NORVIK.LEDGER")) << Log();
  EXPECT_TRUE(Installed("NORVIK.NOTES")) << Log();
  EXPECT_FALSE(Installed("NORVIK.COUNSEL"));
  EXPECT_TRUE(fs::exists(install_ / "Plugins" / "NORVIK.LEDGER" / "ledger.dll"));
  EXPECT_EQ(Records("unused response line"), Lines{}) << Transcript();
}

} // namespace
