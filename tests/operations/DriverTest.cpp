// The operation driver in the install modes: scan under the status window, read and screen every
// plug-in, count the blocked ones, decide the pages and log the two summary cases.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "OperationsFixture.h"
#include "operations/CzelPluginInstallWizard.h"
#include "plugin/zelPlugin.h"
#include "wizard/CzelPluginStatus.h"

namespace operations_test {
namespace {

using Pages = std::vector<WizardPage>;
using Lines = std::vector<std::string>;
constexpr auto kDependencies = WizardPage::kDependencies;
constexpr auto kSelection = WizardPage::kSelection;
constexpr auto kCompletion = WizardPage::kCompletion;

// The driver writes this line as its closing summary when each scanned plug-in is blocked, so the
// test checks that the log ends with it and that it appears exactly once.
const std::string kAllBlocked = "All the plug-ins have a dependency preventing to install them";
// The scan searches the source's drive rather than the source folder, so plug-ins published here
// are found even though the source is D:\images. That source only supplies the drive and appears
// in the not-found line.
const std::wstring kProd = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";

// One install-mode case: the plug-ins published under kProd, the pages the wizard must choose, and
// how many of them it must count as blocked.
struct Row {
  const char* name;
  std::vector<std::pair<std::wstring, std::string>> plugins; // directory name, SETUP.INI
  Pages pages;
  int blocked;
};

// Plug-ins blocked for each of the reasons the descriptor read knows.
const std::string kTooNew = UsableSetup("TOO.NEW", "LumenMinRelease=V7R2M0\r\n");
// The usable descriptor with a [Dependencies] section added after it; the AllBlocked row counts
// this plug-in as blocked.
const std::string kNeedsFeature = UsableSetup("NEEDS.FEATURE") + "[Dependencies]\r\nHalden_Stratos=5\r\n";

// kDependencies comes first once any plug-in is blocked, and kSelection and kCompletion follow
// while one is usable. SomeBlocked has three plug-ins with one blocked, so it gets all three
// pages; AllBlocked has two of two blocked, so it gets kDependencies only.
const Row kRows[] = {
    {"NothingFound", {}, {}, 0},
    {"NoneBlocked",
     {{L"ONE", UsableSetup("ONE")}, {L"TWO", UsableSetup("TWO")}},
     {kSelection, kCompletion},
     0},
    {"SomeBlocked",
     {{L"ONE", UsableSetup("ONE")}, {L"TOO.NEW", kTooNew}, {L"TWO", UsableSetup("TWO")}},
     {kDependencies, kSelection, kCompletion},
     1},
    {"AllBlocked", {{L"NEEDS.FEATURE", kNeedsFeature}, {L"TOO.NEW", kTooNew}}, {kDependencies}, 2},
};

class DriverPagesTest : public OperationsTest, public ::testing::WithParamInterface<Row> {};

TEST_P(DriverPagesTest, InstallModeDecidesPagesAndLogsTheSummary) {
  const Row& row = GetParam();
  // Published before the wizard is built, because its constructor already scans and reads.
  for (const auto& [dir, setup] : row.plugins) Publish(kProd + dir, setup);
  fs::create_directories(Host(L"D:\\images"));
  g_strSrcDir = L"D:\\images";

  // In MODE_INSTALL the constructor does all the work (scan, read, screen, choose pages) under the
  // status window the factory makes.
  CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr, CzelPluginStatus::Create);

  EXPECT_EQ(wizard.GetPages(), row.pages);
  EXPECT_EQ(wizard.GetBlocked(), row.blocked);
  EXPECT_EQ(wizard.GetPluginCount(), static_cast<int>(row.plugins.size()));
  const Lines log = LogMessages();
  // Asserted so that log.back() below is never taken on an empty log.
  ASSERT_FALSE(log.empty());
  const int count = static_cast<int>(row.plugins.size());
  const std::string notFound = "No plugins found in SRCDIR: D:\\images";
  // Only these two cases end the log with a fixed line; when some plug-ins are usable, no closing
  // line is checked.
  if (count == 0) {
    EXPECT_EQ(log.back(), notFound);
  } else if (row.blocked == count) {
    EXPECT_EQ(log.back(), kAllBlocked);
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), notFound), count == 0 ? 1 : 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), kAllBlocked), count > 0 && row.blocked == count ? 1 : 0);
  // Each read logs the same temporary descriptor path, so counting the Start lines counts the
  // reads; the next check shows that file does not remain.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Getting values from C:\\Vantix\\SETUPTMP.INI -> Start"),
            count)
      << "every plug-in is read";
  EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
  EXPECT_TRUE(Records("messagebox").empty()) << "MODE_INSTALL never shows a box";

  // The status window: open, one step per plug-in after the range is set, closed at the end.
  Lines expected = {"progress 109 open"};
  // With count plug-ins, the range is 0 to count and each stepit moves by one. Three plug-ins give
  // range 0 3, step 1, then positions 1, 2 and 3; with none, the window only opens and closes.
  if (count > 0) {
    expected.push_back("progress 109 range 0 " + std::to_string(count));
    expected.push_back("progress 109 step 1");
    for (int i = 1; i <= count; ++i) expected.push_back("progress 109 stepit position " + std::to_string(i));
  }
  expected.push_back("progress 109 close");
  EXPECT_EQ(Records("progress"), expected) << Transcript();
}

INSTANTIATE_TEST_SUITE_P(Rows, DriverPagesTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

using DriverTest = OperationsTest;

// ONE is published in both trees, so the collection holds it twice, product tree first, and each
// copy is read in that order.
TEST_F(DriverTest, EveryScannedPluginIsReadInCollectionOrder) {
  Publish(kProd + L"ONE", UsableSetup("ONE"));
  Publish(L"D:\\VUDEDUR\\UserData\\TarnPlugin\\ONE", UsableSetup("ONE"));
  g_strSrcDir = L"D:\\";

  CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr, CzelPluginStatus::Create);

  Lines reads;
  for (const std::string& line : LogMessages()) {
    if (line.rfind("Getting values from", 0) == 0) reads.push_back(line);
  }
  EXPECT_EQ(reads, (Lines{"Getting values from C:\\Vantix\\SETUPTMP.INI -> Start",
                          "Getting values from C:\\Vantix\\SETUPTMP.INI -> End",
                          "Getting values from C:\\Vantix\\SETUPTMP.INI -> Start",
                          "Getting values from C:\\Vantix\\SETUPTMP.INI -> End"}));
  // Both reads wrote the one catalogue section; the later one (user data) is what it holds.
  const std::string catalogue = ReadHostFile(Host(kInstallPath + L"\\Plugin.ini"));
  EXPECT_NE(catalogue.find("InstallSource=D:\\VUDEDUR\\UserData\\TarnPlugin\\ONE"), std::string::npos)
      << catalogue;
  EXPECT_EQ(wizard.GetPages(), (Pages{kSelection, kCompletion}));
}

// In this mode the constructor neither scans nor reads: no plug-ins, no log lines, no status
// window, only the dependencies page.
TEST_F(DriverTest, DependenciesModeOnlyAddsItsPage) {
  Publish(kProd + L"ONE", UsableSetup("ONE"));
  g_strSrcDir = L"D:\\";

  CzelPluginInstallWizard wizard(MODE_DEPENDENCIES, nullptr, CzelPluginStatus::Create);

  EXPECT_EQ(wizard.GetPages(), (Pages{kDependencies}));
  EXPECT_EQ(wizard.GetPluginCount(), 0);
  EXPECT_TRUE(LogMessages().empty());
  EXPECT_TRUE(Records("progress").empty());
}

// Without a status factory no progress records appear, yet the pages and the blocked count match
// what the scan and screen give.
TEST_F(DriverTest, InstallWithoutAProgressWindowDoesTheSameWork) {
  Publish(kProd + L"ONE", UsableSetup("ONE"));
  Publish(kProd + L"TOO.NEW", kTooNew);
  g_strSrcDir = L"D:\\";

  CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr);

  EXPECT_EQ(wizard.GetPages(), (Pages{kDependencies, kSelection, kCompletion}));
  EXPECT_EQ(wizard.GetBlocked(), 1);
  EXPECT_TRUE(Records("progress").empty()) << Transcript();
}

} // namespace
} // namespace operations_test
