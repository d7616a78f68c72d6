// The upgrades of the wizard's upgrade modes: what the major upgrade does with each recorded
// plug-in (left, reinstalled, uninstalled, reported), where it takes a plug-in from when its
// recorded source is gone, and how it leaves g_bMajorUpgrade.
#include <algorithm>
#include <string>
#include <vector>

#include "OperationsFixture.h"
#include "operations/CzelPluginInstallWizard.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "wizard/CzelPluginStatusInstall.h"

namespace operations_test {
namespace {

using Lines = std::vector<std::string>;

const std::wstring kPluginRoot = kComponentsKey + L"\\Halden Stratos\\Plugins";
const std::wstring kOld = L"D:\\old\\PLUG.ONE";
const std::string kNoPlugins = "No plugins found to Upgrade (MajorUpgrade)";
const std::string kNothingDone = "Summary: no plug-in was worked on";

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class UpgradesTest : public OperationsTest {
protected:
  // Version `version` of the plug-in PLUG.ONE at `dir`, its language of the same version.
  void PublishVersion(const std::wstring& dir, int version, const std::string& extra = {}) {
    const std::string v = std::to_string(version);
    WriteBytes(dir + L"\\SETUP.INI",
               "[Plugin Info]\r\nVendorID=PLUG.ONE\r\nName=One\r\nSupportLumen=YES\r\nVersion=" + v + "\r\n" +
                   extra);
    WriteBytes(dir + L"\\MRI2924\\MRISETUP.INI", "[MRI Info]\r\nVersion=" + v + "\r\n");
  }
  // PLUG.ONE version 1 installed from kOld, as an install records it.
  void InstallFromOld() {
    PublishVersion(kOld, 1);
    zelPlugin plugin(L"PLUG.ONE", kOld);
    plugin.ReadSetupIni();
    ASSERT_TRUE(plugin.Install()) << LogText();
    ClearLog();
  }
  std::unique_ptr<CzelPluginInstallWizard> Upgrade() {
    return std::make_unique<CzelPluginInstallWizard>(MODE_UPGRADE_SETUP, nullptr, nullptr,
                                                     CzelPluginStatusInstall::Create);
  }
  std::wstring Record(const std::wstring& name) {
    CinReg record(zel::platform::kHkeyLocalMachine, 0x20019, L"PLUG.ONE");
    return record.ReadString(name);
  }
  std::uint32_t RecordedVersion() {
    CinReg record(zel::platform::kHkeyLocalMachine, 0x20019, L"PLUG.ONE");
    std::uint32_t version = 0;
    record.ReadDword(L"CurrentVersion", version);
    return version;
  }
  bool Installed() {
    zelPlugin plugin(L"PLUG.ONE", L"uninstall");
    return plugin.IsInstalled();
  }
};

// Nothing recorded, or nothing usable: the line, no plug-in, and the upgrade flag as start-up left it.
struct EmptyCase {
  const char* name;
  std::vector<std::wstring> subkeys;
  bool flagBefore;
  Lines lines;
};

const EmptyCase kEmptyCases[] = {
    {"NoRootFlagClear", {}, false, {kNoPlugins, kNothingDone}},
    {"NoRootFlagSet", {}, true, {kNoPlugins, kNothingDone}},
    {"OnlyAnUnusableName",
     {L".."},
     true,
     {"Recorded plug-in .. is not a usable plug-in name and is skipped", kNoPlugins, kNothingDone}},
};

class UpgradesEmptyTest : public UpgradesTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(UpgradesEmptyTest, ReportsNoPluginAndLeavesTheFlag) {
  const EmptyCase& c = GetParam();
  for (const std::wstring& subkey : c.subkeys) CreateKey(kPluginRoot + L"\\" + subkey);
  g_bMajorUpgrade = c.flagBefore;

  const auto wizard = Upgrade();

  EXPECT_EQ(LogMessages(), c.lines);
  EXPECT_EQ(wizard->GetPluginCount(), 0);
  EXPECT_EQ(g_bMajorUpgrade, c.flagBefore);
  EXPECT_EQ(Records("progress 122 text"), Lines{}) << Transcript();
  EXPECT_EQ(Records("progress 122 open").size(), 2u) << "each upgrade opens its window";
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradesEmptyTest, ::testing::ValuesIn(kEmptyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the source offers decides what happens to the installed plug-in.
struct OfferCase {
  const char* name;
  int version;
  std::string extra;
  Lines lines;    // the upgrade's own lines, in order
  bool flagAfter; // g_bMajorUpgrade once the run is over
  bool installedAfter;
  std::uint32_t versionAfter;
  bool box; // the "could not be installed" box
};

const OfferCase kOfferCases[] = {
    {"SameVersion", 1, "", {"Plugin PLUG.ONE is up to date, no MajorUpgrade Needed"}, false, true, 1, false},
    {"Newer", 2, "", {}, true, true, 2, false},
    {"NewerAndBlocked",
     2,
     "[Dependencies]\r\nHalden_Stratos=5\r\n",
     {"New dependencies found in the migration of PLUG.ONE plugin will be uninstalled"},
     true,
     false,
     0,
     false},
    {"NewerButTheInstallFails",
     2,
     "[Base Files]\r\n1=missing.dll\r\n",
     {"Plugin PLUG.ONE was not re-installed, see previous messages"},
     true,
     true,
     1,
     true},
};

class UpgradesOfferTest : public UpgradesTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(UpgradesOfferTest, TheOfferedVersionDecides) {
  const OfferCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallFromOld());
  PublishVersion(kOld, c.version, c.extra);
  if (c.box) WriteHostFile(root_ / "responses.txt", "messagebox ok could not be installed\n");

  const auto wizard = Upgrade();

  const Lines log = LogMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Updating plug-in PLUG.ONE from D:\\old\\PLUG.ONE");
  for (const std::string& line : c.lines) EXPECT_TRUE(Has(log, line)) << line << "\n" << LogText();
  EXPECT_EQ(g_bMajorUpgrade, c.flagAfter);
  EXPECT_EQ(Installed(), c.installedAfter);
  if (c.installedAfter) {
    EXPECT_EQ(RecordedVersion(), c.versionAfter);
  }
  ASSERT_EQ(wizard->GetPluginCount(), 1) << "the plug-in stays in the collection";
  const Lines boxes = Records("messagebox");
  EXPECT_EQ(boxes.size(), c.box ? 1u : 0u) << Transcript();
  if (c.box) {
    EXPECT_NE(Transcript().find("  owner: desktop\n  title: Stratos Plug-in Installation\n"
                                "  text: The plug-in PLUG.ONE could not be installed."),
              std::string::npos)
        << Transcript();
    EXPECT_NE(Transcript().find("  answer: ok (response line 1)"), std::string::npos) << Transcript();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradesOfferTest, ::testing::ValuesIn(kOfferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The recorded source is gone: with a run source the plug-in is taken from that drive, without one
// it is left as it is.
TEST_F(UpgradesTest, AGoneSourceIsLookedForOnTheRunsSourceDrive) {
  ASSERT_NO_FATAL_FAILURE(InstallFromOld());
  std::filesystem::remove_all(Host(kOld));
  const std::wstring moved = L"E:\\VUDEDUR\\ProdData\\TarnPlugin\\PLUG.ONE";
  PublishVersion(moved, 2);
  g_strSrcDir = L"E:\\";

  const auto wizard = Upgrade();

  const Lines log = LogMessages();
  EXPECT_TRUE(Has(log,
                  "The source D:\\old\\PLUG.ONE of plug-in PLUG.ONE cannot be read; the plug-in is taken "
                  "from E:\\VUDEDUR\\ProdData\\TarnPlugin\\PLUG.ONE"))
      << LogText();
  EXPECT_TRUE(Has(log, "Updating plug-in PLUG.ONE from E:\\VUDEDUR\\ProdData\\TarnPlugin\\PLUG.ONE"));
  EXPECT_EQ(RecordedVersion(), 2u);
  EXPECT_EQ(Record(L"InstallSource"), moved);
}

TEST_F(UpgradesTest, AGoneSourceWithoutARunSourceLeavesThePlugin) {
  ASSERT_NO_FATAL_FAILURE(InstallFromOld());
  std::filesystem::remove_all(Host(kOld));
  // A copy on another drive is not looked for without a run source.
  PublishVersion(L"E:\\VUDEDUR\\ProdData\\TarnPlugin\\PLUG.ONE", 2);

  const auto wizard = Upgrade();

  EXPECT_EQ(
      LogMessages(),
      (Lines{"Updating plug-in PLUG.ONE from D:\\old\\PLUG.ONE",
             "The source D:\\old\\PLUG.ONE of plug-in PLUG.ONE cannot be read; the installed plug-in is left "
             "as it is",
             "Plugin PLUG.ONE is not updated, its source D:\\old\\PLUG.ONE could not be read",
             "Result: plug-in PLUG.ONE was not updated: its source D:\\old\\PLUG.ONE cannot be read; the "
             "installed plug-in is left as it is",
             "Summary: 1 failed"}));
  EXPECT_TRUE(Installed());
  EXPECT_EQ(RecordedVersion(), 1u);
  EXPECT_FALSE(g_bMajorUpgrade);
}

// The upgrade starts the catalogue afresh: what an earlier run left there goes, and a plug-in the
// upgrade could not read is still removed whole, from the list its install kept.
TEST_F(UpgradesTest, AFreshCatalogueLosesNoListOfAPluginLeftAsItIs) {
  const std::wstring catalogue = kInstallPath + L"\\Plugin.ini";
  PublishVersion(kOld, 1, "[Base Files]\r\n1=one.dll\r\n");
  WriteBytes(kOld + L"\\one.dll", "1");
  zelPlugin installed(L"PLUG.ONE", kOld);
  installed.ReadSetupIni();
  ASSERT_TRUE(installed.Install()) << LogText();
  const fs::path file = Host(kInstallPath + L"\\Plugins\\PLUG.ONE\\one.dll");
  ASSERT_TRUE(fs::exists(file));
  WriteBytes(catalogue, ReadHostFile(Host(catalogue)) + "[EARLIER.RUN]\r\nVersion=1\r\n");
  fs::remove_all(Host(kOld));

  (void)Upgrade();
  EXPECT_EQ(ReadHostFile(Host(catalogue)).find("EARLIER.RUN"), std::string::npos);

  zelPlugin removed(L"PLUG.ONE", L"uninstall");
  ASSERT_TRUE(removed.Uninstall()) << LogText();
  EXPECT_FALSE(fs::exists(file)) << LogText();
  EXPECT_FALSE(Installed());
}

// A record that is not (or no longer) installed joins the collection and is worked on by neither.
TEST_F(UpgradesTest, ARecordThatIsNotInstalledIsOnlyCollected) {
  CreateKey(kPluginRoot + L"\\GHOST");
  ASSERT_NO_FATAL_FAILURE(InstallFromOld());

  const auto wizard = Upgrade();

  ASSERT_EQ(wizard->GetPluginCount(), 2);
  EXPECT_EQ(wizard->GetPlugin(0)->GetId(), L"GHOST");
  const Lines log = LogMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Updating plug-in GHOST from ");
  EXPECT_EQ(log[1], "Updating plug-in PLUG.ONE from D:\\old\\PLUG.ONE");
  // Neither is named as upgraded: GHOST is not installed, PLUG.ONE is up to date.
  EXPECT_EQ(Transcript().find("Upgrading GHOST"), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find("Upgrading PLUG.ONE"), std::string::npos) << Transcript();
  EXPECT_EQ(log.back(), "Summary: 1 unchanged (already so)");
}

} // namespace
} // namespace operations_test
