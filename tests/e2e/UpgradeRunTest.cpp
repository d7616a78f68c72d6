// The upgrades of the real program after a client upgrade (/MINORUPG), on a sample machine whose
// plug-ins NORVIK.COUNSEL, NORVIK.LEDGER and NORVIK.NOTES (recorded in that order) were laid down by
// a silent install from D:\. A new release is published by editing the plug-ins' sources on D:.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kPluginsKey = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_"
                                "Components\\Halden Stratos\\Plugins\\";
const std::string kNoPlugins = "No plugins found to Upgrade (MajorUpgrade)";
// NORVIK.LEDGER's upgrade programs as C:\plugprog.log records their ends.
const std::string kPreUpgradeRan =
    "end exit=0 cmd=\"D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER\\setup\\prepare.exe\" /preupgrade";
const std::string kPostUpgradeRan =
    "end exit=0 cmd=\"C:\\Program Files\\Vantix\\Plugins\\NORVIK.LEDGER\\ledgpost.exe\" /postupgrade";

// The lines of `text` split at `separator`, without an empty last one.
Lines SplitLines(const std::string& text, const std::string& separator) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return lines;
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where `line` is in `lines`; lines.size() when it is not there.
std::size_t At(const Lines& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class UpgradeRunTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(true); }

  // The silent install that records the three plug-ins; what it logged and ran is then cleared so
  // that only the upgrade run is looked at.
  void InstallSamples() {
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI",
                   "[Plugins]\r\nNORVIK.COUNSEL=YES\r\nNORVIK.LEDGER=YES\r\nNORVIK.NOTES=YES\r\n");
    ASSERT_EQ(RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0);
    for (const char* id : {"NORVIK.COUNSEL", "NORVIK.LEDGER", "NORVIK.NOTES"})
      ASSERT_TRUE(HasRecord(id)) << id << "\n" << Log();
    fs::remove(install_ / "instlog.txt");
    fs::remove(root_ / "drive_c" / "plugprog.log");
    fs::remove(root_ / "transcript.txt");
  }

  static fs::path Source(const std::string& tree, const std::string& id) {
    return fs::path("drive_d") / "VUDEDUR" / tree / "TarnPlugin" / id;
  }
  fs::path Ledger() const { return root_ / Source("ProdData", "NORVIK.LEDGER"); }
  fs::path Notes() const { return root_ / Source("UserData", "NORVIK.NOTES"); }
  fs::path Counsel() const { return root_ / Source("ProdData", "NORVIK.COUNSEL"); }

  // Publishes version `version` of the plug-in at `dir`: its SETUP.INI and its language MRI2924
  // (whose version must match) say so; `sections` are appended to the SETUP.INI.
  static void PublishVersion(const fs::path& dir, int version, const std::string& sections = {}) {
    SetVersion(dir / "SETUP.INI", version);
    SetVersion(dir / "MRI2924" / "MRISETUP.INI", version);
    e2e::WriteFile(dir / "SETUP.INI", e2e::ReadFile(dir / "SETUP.INI") + sections);
  }
  static void SetVersion(const fs::path& ini, int version) {
    std::string out;
    for (const std::string& line : SplitLines(e2e::ReadFile(ini), "\r\n"))
      out += (line.rfind("Version=", 0) == 0 ? "Version=" + std::to_string(version) : line) + "\r\n";
    e2e::WriteFile(ini, out);
  }
  // The upgrade programs of NORVIK.LEDGER: the sample's own programs with arguments that tell them
  // apart in C:\plugprog.log.
  static std::string LedgerUpgradePrograms() {
    return "\r\n[PreUpgradeProgram]\r\nProgram=setup\\prepare.exe\r\nCmdLine=/preupgrade\r\n"
           "\r\n[PostUpgradeProgram]\r\nProgram=ledgpost.exe\r\nCmdLine=/postupgrade\r\n";
  }
  // Fix level 1 of NORVIK.NOTES with a new notes.dll.
  void PublishNotesFix() const {
    e2e::WriteFile(Notes() / "SETUP.INI",
                   e2e::ReadFile(Notes() / "SETUP.INI") +
                       "\r\n[Service]\r\nFixLevel=1\r\n\r\n[Service Base Files]\r\n1=notes.dll\r\n");
    e2e::WriteFile(Notes() / "notes.dll", "notes.dll of fix level 1\r\n");
  }

  int RunUpgrade(const std::string& caller) { return RunTool({"/CALLER=" + caller, "/MINORUPG"}); }

  bool HasRecord(const std::string& id) { return RunBin("reg", {"query", kPluginsKey + id}) == 0; }
  // A DWORD of the plug-in's record as reg shows it ("0x4"); empty when it is missing.
  std::string RecordValue(const std::string& id, const std::string& name) {
    if (RunBin("reg", {"query", kPluginsKey + id, "/v", name}) != 0) return {};
    const std::string out = Output();
    const std::size_t at = out.find("0x");
    return at == std::string::npos ? std::string() : out.substr(at, out.find_first_of("\r\n", at) - at);
  }
  fs::path Installed(const std::string& id) const { return install_ / "Plugins" / id; }

  Lines Messages() const {
    Lines lines;
    for (const std::string& line : e2e::LogMessages(Log()))
      lines.push_back(line.rfind("ZELINPLG: ", 0) == 0 ? line.substr(10) : line);
    return lines;
  }
  Lines ProgramRuns() const { return SplitLines(e2e::ReadFile(root_ / "drive_c" / "plugprog.log"), "\r\n"); }
  // The transcript's lines that start with `head`, in order.
  Lines TranscriptLines(const std::string& head) const {
    Lines out;
    for (const std::string& line : SplitLines(Transcript(), "\n"))
      if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
  }
};

struct Caller {
  const char* name;
  bool completion; // the console's upgrade shows the completion page
};

class UpgradeCallerTest : public UpgradeRunTest, public ::testing::WithParamInterface<Caller> {};

// A newer LEDGER is reinstalled with its upgrade programs; COUNSEL and NOTES are up to date; every
// installed plug-in then gets its service update, which NOTES' new fix level makes do something.
TEST_P(UpgradeCallerTest, ANewerPluginIsReinstalledAndEveryPluginGetsItsServiceUpdate) {
  ASSERT_NO_FATAL_FAILURE(InstallSamples());
  ASSERT_EQ(RecordValue("NORVIK.LEDGER", "CurrentVersion"), "0x3");
  ASSERT_EQ(RecordValue("NORVIK.NOTES", "CurrentFixLevel"), "0x0");
  PublishVersion(Ledger(), 4, LedgerUpgradePrograms());
  PublishNotesFix();

  ASSERT_EQ(RunUpgrade(GetParam().name), 0) << Output();

  const Lines log = Messages();
  const std::string ledgerFrom =
      "Updating plug-in NORVIK.LEDGER from D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER";
  const Lines inOrder = {
      "Updating plug-in NORVIK.COUNSEL from D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.COUNSEL",
      "Plugin NORVIK.COUNSEL is up to date, no MajorUpgrade Needed",
      ledgerFrom,
      "File D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER\\ledger.dll copied to "
      "C:\\Program Files\\Vantix\\Plugins\\NORVIK.LEDGER\\ledger.dll",
      "Updating plug-in NORVIK.NOTES from D:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES",
      "Plugin NORVIK.NOTES is up to date, no MajorUpgrade Needed",
      // The service updates, in record order: LEDGER's reinstall already recorded its fix level.
      "Plug-in NORVIK.LEDGER is up to date",
      "File D:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES\\notes.dll copied to "
      "C:\\Program Files\\Vantix\\Plugins\\NORVIK.NOTES\\notes.dll",
  };
  std::size_t previous = 0;
  for (const std::string& line : inOrder) {
    const std::size_t at = At(log, line);
    ASSERT_LT(at, log.size()) << line << "\n" << Log();
    EXPECT_GE(at, previous) << line << " is out of order\n" << Log();
    previous = at;
  }
  EXPECT_FALSE(Has(log, "Plugin NORVIK.LEDGER is up to date, no MajorUpgrade Needed")) << Log();
  EXPECT_FALSE(Has(log, kNoPlugins));
  EXPECT_EQ(Log().find("re-installed"), std::string::npos) << Log();

  // LEDGER ran its upgrade programs, not its install programs.
  const Lines runs = ProgramRuns();
  EXPECT_TRUE(Has(runs, kPreUpgradeRan)) << e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
  EXPECT_TRUE(Has(runs, kPostUpgradeRan));
  EXPECT_EQ(runs.size(), 4u) << "two programs, a start and an end line each";

  EXPECT_EQ(RecordValue("NORVIK.LEDGER", "CurrentVersion"), "0x4");
  EXPECT_EQ(RecordValue("NORVIK.LEDGER", "CurrentFixLevel"), "0x2");
  EXPECT_EQ(RecordValue("NORVIK.NOTES", "CurrentVersion"), "0x1");
  EXPECT_EQ(RecordValue("NORVIK.NOTES", "CurrentFixLevel"), "0x1");
  EXPECT_EQ(e2e::ReadFile(Installed("NORVIK.NOTES") / "notes.dll"), "notes.dll of fix level 1\r\n");
  EXPECT_EQ(RecordValue("NORVIK.COUNSEL", "CurrentVersion"), "0x4");

  // The progress window 122: one per upgrade, centred, bar 0..1 by 1; the major upgrade names the
  // plug-in it reinstalls, the minor one only the plug-in it really updates (the bar steps for each).
  const Lines window = {"progress 122 open", "progress 122 center", "progress 122 range 0 1",
                        "progress 122 step 1"};
  Lines expected = window;
  expected.insert(expected.end(),
                  {"progress 122 text", "progress 122 stepit position 1", "progress 122 close"});
  expected.insert(expected.end(), window.begin(), window.end());
  expected.insert(expected.end(),
                  {"progress 122 stepit position 1", "progress 122 stepit position 0", "progress 122 text",
                   "progress 122 stepit position 1", "progress 122 close"});
  EXPECT_EQ(TranscriptLines("progress"), expected) << Transcript();
  EXPECT_EQ(TranscriptLines("  text: "),
            (Lines{"  text: Upgrading NORVIK.LEDGER...", "  text: Upgrading NORVIK.NOTES..."}));
  EXPECT_TRUE(TranscriptLines("messagebox").empty()) << Transcript();
  if (!GetParam().completion) {
    // The setup's upgrade has no page: its sheet shows nothing.
    EXPECT_EQ(TranscriptLines("  owner: "), (Lines{"  owner: desktop", "  owner: desktop"}));
    EXPECT_EQ(TranscriptLines("wizard"), Lines{}) << Transcript();
    return;
  }
  EXPECT_EQ(TranscriptLines("  owner: "),
            (Lines{"  owner: desktop", "  owner: desktop", "  owner: desktop"}));
  EXPECT_EQ(TranscriptLines("wizard"),
            (Lines{"wizard open", "wizard page 120", "wizard press cancel", "wizard close cancel"}));
  EXPECT_EQ(TranscriptLines("  page: "), Lines{"  page: 120"}) << Transcript();
  // What the upgrades updated (LEDGER's new version, NOTES' fix level) and what was up to date
  // (COUNSEL, whose source offers no fix level), under the labels of an upgrade.
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("wizard page 120\n  title: Plug-in Installation Complete\n"
                            "  label 4029: Plug-ins not updated:\n  listbox 1017: 0 entries\n"
                            "  label 4030: Plug-ins updated:\n  listbox 1018: 2 entries\n"
                            "  entry: NORVIK.LEDGER\n  entry: NORVIK.NOTES\n"
                            "  label 4119: Plug-ins already up to date:\n  listbox 1019: 1 entry\n"
                            "  entry: NORVIK.COUNSEL\n"),
            std::string::npos)
      << transcript;
}

INSTANTIATE_TEST_SUITE_P(Callers, UpgradeCallerTest,
                         ::testing::Values(Caller{"WI", false}, Caller{"TARNGUI", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeRunTest, NoRecordedPluginIsReported) {
  ASSERT_EQ(RunUpgrade("WI"), 0) << Output();
  const Lines log = Messages();
  EXPECT_TRUE(Has(log, kNoPlugins)) << Log();
  EXPECT_EQ(Log().find("Updating plug-in"), std::string::npos) << Log();
  // Both windows open and close without naming a plug-in.
  EXPECT_TRUE(TranscriptLines("  text: ").empty()) << Transcript();
  EXPECT_EQ(TranscriptLines("progress 122 close").size(), 2u) << Transcript();
}

// COUNSEL's newer version needs a console feature that is not installed: it is uninstalled, and the
// plug-ins recorded after it are still examined. LEDGER, newer as well, is reinstalled with its
// upgrade programs.
TEST_F(UpgradeRunTest, ANewerCopyWithAnUnmetDependencyIsUninstalledAndTheNextPluginsStillExamined) {
  ASSERT_NO_FATAL_FAILURE(InstallSamples());
  PublishVersion(Counsel(), 5, "\r\n[Dependencies]\r\nHalden_Stratos=1,5\r\n");
  PublishVersion(Ledger(), 4, LedgerUpgradePrograms());

  ASSERT_EQ(RunUpgrade("WI"), 0) << Output();

  const Lines log = Messages();
  const std::size_t uninstalled =
      At(log, "New dependencies found in the migration of NORVIK.COUNSEL plugin will be uninstalled");
  ASSERT_LT(uninstalled, log.size()) << Log();
  EXPECT_GT(At(log, "Updating plug-in NORVIK.LEDGER from D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER"),
            uninstalled);
  EXPECT_LT(At(log, "Plugin NORVIK.NOTES is up to date, no MajorUpgrade Needed"), log.size()) << Log();
  EXPECT_FALSE(HasRecord("NORVIK.COUNSEL"));
  EXPECT_FALSE(fs::exists(Installed("NORVIK.COUNSEL"))) << Log();
  EXPECT_TRUE(HasRecord("NORVIK.NOTES"));
  EXPECT_EQ(RecordValue("NORVIK.LEDGER", "CurrentVersion"), "0x4");
  EXPECT_TRUE(Has(ProgramRuns(), kPostUpgradeRan)) << e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
  // The minor upgrade leaves the uninstalled plug-in out.
  const Lines texts = TranscriptLines("  text: ");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "  text: Upgrading NORVIK.COUNSEL..."), 1) << Transcript();
}

// NOTES' source has gone (an old drive): the installed plug-in stays as it is and gets no service
// update; the other plug-ins are upgraded as usual.
TEST_F(UpgradeRunTest, AnUnreadableSourceLeavesThePluginInstalled) {
  ASSERT_NO_FATAL_FAILURE(InstallSamples());
  const std::string before = e2e::ReadFile(Installed("NORVIK.NOTES") / "notes.dll");
  fs::rename(Notes(), Notes().parent_path() / "NORVIK.NOTES.old");

  ASSERT_EQ(RunUpgrade("TARNGUI"), 0) << Output();

  const Lines log = Messages();
  const std::string source = "D:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES";
  EXPECT_TRUE(Has(log, "The source " + source +
                           " of plug-in NORVIK.NOTES cannot be read; the installed plug-in is left as it is"))
      << Log();
  EXPECT_TRUE(Has(log, "Plugin NORVIK.NOTES is not updated, its source " + source + " could not be read"))
      << Log();
  EXPECT_TRUE(Has(log, "Plugin NORVIK.LEDGER is up to date, no MajorUpgrade Needed"));
  EXPECT_TRUE(HasRecord("NORVIK.NOTES"));
  EXPECT_EQ(RecordValue("NORVIK.NOTES", "Installed"), "0x1");
  EXPECT_EQ(e2e::ReadFile(Installed("NORVIK.NOTES") / "notes.dll"), before);
  EXPECT_EQ(Transcript().find("Upgrading NORVIK.NOTES"), std::string::npos) << Transcript();
}

} // namespace
