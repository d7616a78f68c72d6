// The install of the user's selection: what each check state does to installed and missing
// plug-ins, in and outside a major upgrade; the space question with its Retry and Cancel; the
// progress window and the message boxes as the headless transcript records them; plug-ins offered
// twice; the space needed, summed in 64 bits from the final check states.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OperationsFixture.h"
#include "framework/Window.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/FaultPlatform.h"
#include "platform/ProxyPlatform.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "wizard/CzelPluginStatusInstall.h"

namespace operations_test {
namespace {

using Lines = std::vector<std::string>;

const std::wstring kProd = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
const std::wstring kUser = L"D:\\VUDEDUR\\UserData\\TarnPlugin\\";
const std::wstring kPrevious = L"C:\\Windows\\Temp\\zelpreviousplugins.ini";
const std::string kNoSpaceBox = "messagebox retry not enough free disk space\n";
const std::string kCancelBox = "messagebox cancel not enough free disk space\n";

// The wizard's window, as the owner the selection page passes.
class Sheet : public zel::fw::Window {
public:
  std::wstring Describe() const override { return L"wizard sheet"; }
};

// Answers the free-space question from a list, one answer per call (the last one repeats): the
// space the user frees while the question is open.
class FreeSpaceSequence : public zel::platform::ProxyPlatform {
public:
  FreeSpaceSequence(Platform& inner, std::vector<std::uint64_t> answers)
      : ProxyPlatform(inner), answers_(std::move(answers)) {}
  zel::platform::ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) override {
    paths.push_back(path);
    freeBytes = answers_[std::min(paths.size(), answers_.size()) - 1];
    return 0;
  }
  std::vector<std::wstring> paths;

private:
  std::vector<std::uint64_t> answers_;
};

// A plug-in of the scan: its directory name, where it is published and what its SETUP.INI adds.
struct Offered {
  std::wstring id;
  std::wstring tree = kProd;
  std::string extra = {};
};

class InstallSelectedTest : public OperationsTest {
protected:
  // Publishes `plugins` and scans D:\ in install mode, as start-up does before the pages.
  void Scan(const std::vector<Offered>& plugins) {
    for (const Offered& p : plugins) {
      Publish(p.tree + p.id, UsableSetup(zel::text::ToUtf8(p.id), p.extra));
    }
    g_strSrcDir = L"D:\\";
    wizard_ = std::make_unique<CzelPluginInstallWizard>(MODE_INSTALL, nullptr, nullptr,
                                                        CzelPluginStatusInstall::Create);
    ASSERT_EQ(wizard_->GetPluginCount(), static_cast<int>(plugins.size())) << LogText();
    ClearLog();
  }
  // The collection index of the first plug-in `id` from `tree`.
  int Index(const std::wstring& id, const std::wstring& tree = kProd) const {
    for (int i = 0; i < wizard_->GetPluginCount(); ++i) {
      const zelPlugin* plugin = wizard_->GetPlugin(i);
      if (plugin->GetId() == id && plugin->GetSourceDir() == tree + id) return i;
    }
    ADD_FAILURE() << "no plug-in " << zel::text::ToUtf8(id);
    return 0;
  }
  // Entries of the production tree's plug-ins, in the order given.
  Selection Select(const std::vector<std::pair<std::wstring, bool>>& entries) const {
    Selection selection;
    for (const auto& [id, checked] : entries) selection.push_back({Index(id), checked});
    return selection;
  }
  void Run(const Selection& selection, zel::fw::Window* owner = nullptr) {
    wizard_->InstallSelected(selection, owner);
  }

  // Installs the scanned plug-in `id` as an earlier run would have.
  void InstallBefore(const std::wstring& id) {
    zelPlugin plugin(id, kProd + id);
    plugin.ReadSetupIni();
    ASSERT_TRUE(plugin.Install()) << LogText();
    ClearLog();
  }
  void ListPrevious(const std::vector<std::wstring>& ids) {
    std::string text;
    for (const std::wstring& id : ids) {
      text += "[" + zel::text::ToUtf8(id) + "]\r\nInstallSource=" + zel::text::ToUtf8(kProd + id) + "\r\n";
    }
    WriteBytes(kPrevious, text);
  }
  bool Installed(const std::wstring& id) {
    zelPlugin plugin(id, L"uninstall");
    return plugin.IsInstalled();
  }
  std::uint32_t ProcessJreg() {
    CinReg install(L"Software\\Norvik\\Vantix\\CurrentVersion\\Install", 0x20019,
                   zel::platform::kHkeyLocalMachine);
    std::uint32_t value = 0;
    install.ReadDword(L"ProcessJreg", value);
    return value;
  }
  std::uint32_t Weight(const std::wstring& id, const std::wstring& tree = kProd) const {
    return wizard_->GetPlugin(Index(id, tree))->GetRequiredSpace();
  }

  // The lines the install of the selection writes itself (each plug-in's steps write many more).
  Lines OwnLog() const {
    static const char* const kHeads[] = {"Installing: ", "Unable to uninstall plugin ", "The plugin ",
                                         "The free space on "};
    static const char* const kTails[] = {" already installed on PC", ", see previous messages",
                                         " is passed over", "its descriptor is read again from "};
    Lines out;
    for (const std::string& line : LogMessages()) {
      const bool head = std::any_of(std::begin(kHeads), std::end(kHeads),
                                    [&](const char* h) { return line.rfind(h, 0) == 0; });
      const bool tail = std::any_of(std::begin(kTails), std::end(kTails),
                                    [&](const char* t) { return line.find(t) != std::string::npos; });
      if (head || (line.rfind("Plugin ", 0) == 0 && tail)) out.push_back(line);
    }
    return out;
  }
  // The progress window's records, without their fields.
  Lines Progress() const { return Records("progress 122"); }
  // Whether the machine has `path`, its name looked up without regard to case.
  bool OnMachine(const std::wstring& path) {
    std::uint32_t attributes = 0;
    return Base().getFileAttributes(path, attributes) == 0;
  }
  bool TranscriptHas(const std::string& text) const { return Transcript().find(text) != std::string::npos; }

  std::unique_ptr<CzelPluginInstallWizard> wizard_;
};

// ---------------------------------------------------------------------------------------------
// Outside a major upgrade, each check state against each installed state.

struct StateCase {
  const char* name;
  bool installedBefore;
  bool checked;
  bool installedAfter;
  Lines log;
  Lines texts; // the progress window's text lines
};

const StateCase kStateCases[] = {
    {"UncheckedAndMissingIsLeftAlone", false, false, false, {}, {}},
    {"CheckedAndMissingIsInstalled", false, true, true, {"Installing: ONE"}, {"Installing ONE..."}},
    {"CheckedAndInstalledIsNotReinstalled", true, true, true, {"Plugin ONE already installed on PC"}, {}},
    {"UncheckedAndInstalledIsUninstalled", true, false, false, {}, {"Uninstalling ONE..."}},
};

class InstallSelectedStateTest : public InstallSelectedTest,
                                 public ::testing::WithParamInterface<StateCase> {};

TEST_P(InstallSelectedStateTest, MakesThePcMatchTheEntry) {
  const StateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Scan({{L"ONE"}}));
  if (c.installedBefore) {
    ASSERT_NO_FATAL_FAILURE(InstallBefore(L"ONE"));
  }

  Run(Select({{L"ONE", c.checked}}));

  EXPECT_EQ(OwnLog(), c.log) << LogText();
  EXPECT_EQ(Installed(L"ONE"), c.installedAfter);
  EXPECT_EQ(ProcessJreg(), 1u);
  EXPECT_TRUE(Records("messagebox").empty()) << Transcript();
  Lines texts;
  const std::string text = Transcript();
  for (std::size_t at = text.find("progress 122 text\n  text: "); at != std::string::npos;
       at = text.find("progress 122 text\n  text: ", at + 1)) {
    const std::size_t start = at + std::string("progress 122 text\n  text: ").size();
    texts.push_back(text.substr(start, text.find('\n', start) - start));
  }
  EXPECT_EQ(texts, c.texts) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallSelectedStateTest, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallSelectedTest, NothingCheckedNothingInstalledOnlyShowsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"ONE"}, {L"TWO"}}));
  Sheet sheet;

  Run(Select({{L"ONE", false}, {L"TWO", false}}), &sheet);

  EXPECT_EQ(OwnLog(), Lines{}) << LogText();
  EXPECT_FALSE(Installed(L"ONE"));
  EXPECT_FALSE(Installed(L"TWO"));
  EXPECT_EQ(Progress(), (Lines{"progress 122 open", "progress 122 center", "progress 122 range 0 2",
                               "progress 122 step 1", "progress 122 stepit position 1",
                               "progress 122 stepit position 2", "progress 122 close"}))
      << Transcript();
  EXPECT_TRUE(TranscriptHas("progress 122 open\n  owner: wizard sheet\n")) << Transcript();
  EXPECT_EQ(ProcessJreg(), 1u);
}

TEST_F(InstallSelectedTest, ABlockedCheckedPluginIsAnnouncedThenRefused) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"ONE", kProd, "[Dependencies]\r\nHalden_Stratos=5\r\n"}, {L"TWO"}}));
  ASSERT_TRUE(wizard_->GetPlugin(Index(L"ONE"))->IsBlocked());

  Run(Select({{L"ONE", true}, {L"TWO", true}}));

  EXPECT_EQ(OwnLog(), (Lines{"Installing: ONE",
                             "The plugin ONE has dependencies that cannot be met and will not be installed",
                             "Installing: TWO"}))
      << LogText();
  EXPECT_FALSE(Installed(L"ONE"));
  EXPECT_TRUE(Installed(L"TWO")) << "the loop goes on";
}

// A failed install is reported in a box and the log, and the next entry is still worked on.
TEST_F(InstallSelectedTest, AFailedInstallIsReportedAndTheLoopGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"BROKEN", kProd, "[Base Files]\r\n1=missing.dll\r\n"}, {L"NEW"}}));
  WriteHostFile(root_ / "responses.txt", "messagebox ok could not be installed\n");
  Sheet sheet;

  Run(Select({{L"BROKEN", true}, {L"NEW", true}}), &sheet);

  EXPECT_EQ(OwnLog(), (Lines{"Installing: BROKEN", "Plugin BROKEN was not installed, see previous messages",
                             "Installing: NEW"}))
      << LogText();
  EXPECT_FALSE(Installed(L"BROKEN"));
  EXPECT_TRUE(Installed(L"NEW"));
  // The box belongs to the progress window, not to the sheet.
  EXPECT_TRUE(TranscriptHas("messagebox\n  owner: dialog 122\n  title: Stratos Plug-in Installation\n"
                            "  text: The plug-in BROKEN could not be installed."))
      << Transcript();
  EXPECT_TRUE(TranscriptHas("  answer: ok (response line 1)")) << Transcript();
}

TEST_F(InstallSelectedTest, AFailedUninstallIsLoggedAndTheLoopGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"OLD"}, {L"NEW"}}));
  ASSERT_NO_FATAL_FAILURE(InstallBefore(L"OLD"));
  // The recorded uninstall program must succeed and cannot be started.
  {
    CinReg program(kComponentsKey + L"\\Halden Stratos\\Plugins\\OLD\\Programs\\UninstallProgram",
                   zel::platform::kKeyAllAccess, zel::platform::kHkeyLocalMachine);
    program.WriteString(L"Program", L"missing.exe");
    program.WriteString(L"Path", kInstallPath + L"\\Plugins\\OLD");
    program.WriteDword(L"Wait", 1);
    program.WriteDword(L"CheckReturnCode", 1);
  }

  Run(Select({{L"OLD", false}, {L"NEW", true}}));

  EXPECT_EQ(OwnLog(), (Lines{"Unable to uninstall plugin OLD", "Installing: NEW"})) << LogText();
  EXPECT_TRUE(Installed(L"OLD"));
  EXPECT_TRUE(Installed(L"NEW"));
}

// ---------------------------------------------------------------------------------------------
// During a major upgrade the previous list decides which installed plug-ins are reinstalled.

TEST_F(InstallSelectedTest, MajorUpgradeReinstallsListedPluginsAndSkipsTheOthers) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"LISTED"}, {L"UNLISTED"}, {L"NEW"}, {L"GONE"}}));
  for (const wchar_t* id : {L"LISTED", L"UNLISTED", L"GONE"}) ASSERT_NO_FATAL_FAILURE(InstallBefore(id));
  // A file the reinstall lays down again shows that it ran.
  fs::remove(Host(kInstallPath + L"\\Plugins\\LISTED\\SETUP.INI"));
  fs::remove(Host(kInstallPath + L"\\Plugins\\UNLISTED\\SETUP.INI"));
  ListPrevious({L"LISTED", L"GONE"});
  g_bMajorUpgrade = true;

  Run(Select({{L"LISTED", true}, {L"UNLISTED", true}, {L"NEW", true}, {L"GONE", false}}));

  EXPECT_EQ(OwnLog(), (Lines{"Installing: LISTED", "Installing: NEW"})) << LogText();
  EXPECT_TRUE(Exists(kInstallPath + L"\\Plugins\\LISTED\\SETUP.INI")) << "reinstalled";
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugins\\UNLISTED\\SETUP.INI")) << "left as it was";
  EXPECT_TRUE(Installed(L"UNLISTED"));
  EXPECT_TRUE(Installed(L"NEW"));
  EXPECT_FALSE(Installed(L"GONE"));
}

TEST_F(InstallSelectedTest, MajorUpgradeReportsBlockedAndFailedPlugins) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"BLOCKED", kProd, "[Dependencies]\r\nHalden_Stratos=5\r\n"},
                                {L"BROKEN", kProd, "[Base Files]\r\n1=missing.dll\r\n"}}));
  ListPrevious({L"BLOCKED", L"BROKEN"});
  g_bMajorUpgrade = true;
  WriteHostFile(root_ / "responses.txt", "messagebox ok could not be installed\n");

  Run(Select({{L"BLOCKED", true}, {L"BROKEN", true}}));

  EXPECT_EQ(OwnLog(),
            (Lines{"The plugin BLOCKED has dependencies that cannot be met and will not be upgraded",
                   "Installing: BROKEN", "Plugin BROKEN was not upgraded, see previous messages"}))
      << LogText();
  EXPECT_EQ(Records("messagebox").size(), 1u) << Transcript();
}

// ---------------------------------------------------------------------------------------------
// The space question.

TEST_F(InstallSelectedTest, RetryAfterFreeingSpaceGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"ONE", kProd, "Size=100000\r\n"}}));
  const std::uint64_t weight = Weight(L"ONE");
  WriteHostFile(root_ / "responses.txt", kNoSpaceBox);
  FreeSpaceSequence space(Base(), {weight - 1, weight});
  zel::platform::PlatformOverride use(space);
  Sheet sheet;

  Run(Select({{L"ONE", true}}), &sheet);

  EXPECT_EQ(space.paths, (std::vector<std::wstring>{kInstallPath, kInstallPath}));
  EXPECT_TRUE(Installed(L"ONE"));
  EXPECT_TRUE(TranscriptHas("messagebox\n  owner: wizard sheet\n  title: Stratos Plug-in Installation\n"
                            "  text: There is not enough free disk space"))
      << Transcript();
  EXPECT_TRUE(TranscriptHas("  buttons: retry cancel\n  answer: retry (response line 1)")) << Transcript();
  EXPECT_EQ(Progress().front(), "progress 122 open") << "the window comes after the question";
}

TEST_F(InstallSelectedTest, CancelChangesNothingButProcessJreg) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"NEW", kProd, "Size=100000\r\n"}, {L"OLD"}}));
  ASSERT_NO_FATAL_FAILURE(InstallBefore(L"OLD"));
  WriteHostFile(root_ / "responses.txt", kCancelBox);
  zel::platform::FaultPlatform faults(Base());
  faults.SetFreeSpace(Weight(L"NEW") - 1);
  zel::platform::PlatformOverride use(faults);

  Run(Select({{L"NEW", true}, {L"OLD", false}}));

  EXPECT_FALSE(Installed(L"NEW"));
  EXPECT_TRUE(Installed(L"OLD"));
  EXPECT_EQ(ProcessJreg(), 1u);
  EXPECT_EQ(OwnLog(), Lines{}) << LogText();
  EXPECT_EQ(Progress(), Lines{}) << Transcript();
  EXPECT_EQ(Records("messagebox").size(), 1u);
  EXPECT_TRUE(TranscriptHas("  answer: cancel (response line 1)")) << Transcript();
}

TEST_F(InstallSelectedTest, WithoutAFreeSpaceFigureTheUserGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Scan({{L"ONE"}}));
  zel::platform::FaultPlatform faults(Base());
  faults.AddRule({L"getDiskFreeSpace", L"*", 0, 21});
  zel::platform::PlatformOverride use(faults);

  Run(Select({{L"ONE", true}}));

  EXPECT_EQ(OwnLog(),
            (Lines{"The free space on C:\\Vantix cannot be determined, rc= 21; the selected plug-ins "
                   "are installed without a space check",
                   "Installing: ONE"}))
      << LogText();
  EXPECT_TRUE(Installed(L"ONE"));
  EXPECT_TRUE(Records("messagebox").empty());
}

// ---------------------------------------------------------------------------------------------
// The space needed: from the final check states, in 64 bits, never below 0.

TEST_F(InstallSelectedTest, RequiredSpaceCountsCheckedPluginsThatAreMissing) {
  ASSERT_NO_FATAL_FAILURE(
      Scan({{L"A", kProd, "Size=1000\r\n"}, {L"B", kProd, "Size=2000\r\n"}, {L"C", kProd, "Size=4000\r\n"}}));
  ASSERT_NO_FATAL_FAILURE(InstallBefore(L"C"));
  const std::uint64_t a = Weight(L"A");

  EXPECT_EQ(wizard_->RequiredSpace(Select({{L"A", true}, {L"B", false}, {L"C", true}})), a);
  EXPECT_EQ(wizard_->RequiredSpace(Select({{L"A", false}, {L"B", false}, {L"C", false}})), 0u);
}

// Three plug-ins of about 2 GB each need more than a 32-bit count holds.
TEST_F(InstallSelectedTest, TheSumDoesNotWrapAt32Bits) {
  const std::string huge = "Size=2000000000\r\n";
  ASSERT_NO_FATAL_FAILURE(Scan({{L"A", kProd, huge}, {L"B", kProd, huge}, {L"C", kProd, huge}}));
  const std::uint64_t sum = std::uint64_t{Weight(L"A")} + Weight(L"B") + Weight(L"C");
  ASSERT_GT(sum, std::uint64_t{UINT32_MAX});
  WriteHostFile(root_ / "responses.txt", kCancelBox);
  zel::platform::FaultPlatform faults(Base());
  // More than the wrapped 32-bit sum, less than the real one.
  faults.SetFreeSpace(sum - 1);
  zel::platform::PlatformOverride use(faults);

  Run(Select({{L"A", true}, {L"B", true}, {L"C", true}}));

  EXPECT_EQ(wizard_->RequiredSpace(Select({{L"A", true}, {L"B", true}, {L"C", true}})), sum);
  EXPECT_EQ(g_dwRequiredSpace, sum);
  EXPECT_EQ(Records("messagebox").size(), 1u) << "the space is short";
  EXPECT_FALSE(Installed(L"A"));
}

// During a major upgrade the page pre-checks the listed plug-ins without counting them; unchecking
// one that is missing took its weight from a total of 0. The final states decide, both ways.
TEST_F(InstallSelectedTest, AStaleTotalNeitherBlocksNorPasses) {
  ASSERT_NO_FATAL_FAILURE(
      Scan({{L"KEPT", kProd, "Size=100000\r\n"}, {L"DROPPED", kProd, "Size=100000\r\n"}}));
  ListPrevious({L"KEPT", L"DROPPED"});
  g_bMajorUpgrade = true;
  const std::uint64_t kept = Weight(L"KEPT");
  zel::platform::FaultPlatform faults(Base());
  zel::platform::PlatformOverride use(faults);

  // The page's running total after unchecking DROPPED: wrapped as the old count did, or stopped at
  // 0 by the bookkeeping.
  g_dwRequiredSpace = 0;
  ChangeRequiredSpace(Weight(L"DROPPED"), false);
  EXPECT_EQ(g_dwRequiredSpace, 0u) << "never below 0";
  g_dwRequiredSpace = static_cast<std::uint32_t>(0u - Weight(L"DROPPED"));

  // Too little room for KEPT: asked, although the total said 0 or a wrapped figure.
  WriteHostFile(root_ / "responses.txt", kCancelBox);
  faults.SetFreeSpace(kept - 1);
  Run(Select({{L"KEPT", true}, {L"DROPPED", false}}));
  EXPECT_EQ(Records("messagebox").size(), 1u) << Transcript();
  EXPECT_FALSE(Installed(L"KEPT"));
  EXPECT_EQ(g_dwRequiredSpace, kept);

  // Room for KEPT: no question, although the wrapped total is far above the free space.
  g_dwRequiredSpace = static_cast<std::uint32_t>(0u - Weight(L"DROPPED"));
  faults.SetFreeSpace(kept);
  Run(Select({{L"KEPT", true}, {L"DROPPED", false}}));
  EXPECT_EQ(Records("messagebox").size(), 1u) << Transcript();
  EXPECT_TRUE(Installed(L"KEPT"));
}

TEST(RequiredSpaceBookkeeping, AddsAndTakesAwayWithoutGoingBelowZero) {
  g_dwRequiredSpace = 0;
  ChangeRequiredSpace(3000000000u, true);
  ChangeRequiredSpace(3000000000u, true);
  EXPECT_EQ(g_dwRequiredSpace, 6000000000u);
  ChangeRequiredSpace(1000u, false);
  EXPECT_EQ(g_dwRequiredSpace, 5999999000u);
  ChangeRequiredSpace(7000000000u, false);
  EXPECT_EQ(g_dwRequiredSpace, 0u);
  ChangeRequiredSpace(1u, false);
  EXPECT_EQ(g_dwRequiredSpace, 0u);
}

// ---------------------------------------------------------------------------------------------
// A plug-in in both source trees is offered twice: one decision per identifier.

struct TwinCase {
  const char* name;
  bool productChecked; // the production tree's entry, listed first
  bool userChecked;
  bool installedBefore;
  bool installedAfter;
  std::wstring installedFrom; // the copy the install takes (empty: none installed here)
  Lines log;
};

const std::wstring kFromProd = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\TWIN";
const std::wstring kFromUser = L"D:\\VUDEDUR\\UserData\\TarnPlugin\\twin";

const TwinCase kTwinCases[] = {
    {"BothCheckedInstallTheFirstOnce",
     true,
     true,
     false,
     true,
     kFromProd,
     {"Plugin TWIN is offered from two directories; its descriptor is read again from "
      "D:\\VUDEDUR\\ProdData\\TarnPlugin\\TWIN",
      "Installing: TWIN",
      "Plugin twin is offered twice; the entry from D:\\VUDEDUR\\UserData\\TarnPlugin\\twin is passed over"}},
    {"CheckedSecondWinsOverUncheckedFirst",
     false,
     true,
     false,
     true,
     kFromUser,
     {"Plugin TWIN is offered twice; the entry from D:\\VUDEDUR\\ProdData\\TarnPlugin\\TWIN is passed over",
      "Plugin twin is offered from two directories; its descriptor is read again from "
      "D:\\VUDEDUR\\UserData\\TarnPlugin\\twin",
      "Installing: twin"}},
    {"InstalledCheckedFirstIsNotRemovedByItsUncheckedTwin",
     true,
     false,
     true,
     true,
     {},
     {"Plugin TWIN already installed on PC",
      "Plugin twin is offered twice; the entry from D:\\VUDEDUR\\UserData\\TarnPlugin\\twin is passed over"}},
    {"InstalledCheckedSecondIsNotRemovedByItsUncheckedTwin",
     false,
     true,
     true,
     true,
     {},
     {"Plugin TWIN is offered twice; the entry from D:\\VUDEDUR\\ProdData\\TarnPlugin\\TWIN is passed over",
      "Plugin twin already installed on PC"}},
    {"BothUncheckedUninstallOnce",
     false,
     false,
     true,
     false,
     {},
     {"Plugin twin is offered twice; the entry from D:\\VUDEDUR\\UserData\\TarnPlugin\\twin is passed over"}},
};

class InstallSelectedTwinTest : public InstallSelectedTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(InstallSelectedTwinTest, OneDecisionPerIdentifier) {
  const TwinCase& c = GetParam();
  // The user-data copy is named in other case and installs another file: the scan reads it last,
  // so the catalogue section of the identifier holds its lists.
  WriteBytes(kFromProd + L"\\prod.dll", "p");
  WriteBytes(kFromUser + L"\\user.dll", "u");
  ASSERT_NO_FATAL_FAILURE(Scan({{L"TWIN", kProd, "[Base Files]\r\n1=prod.dll\r\n"},
                                {L"twin", kUser, "[Base Files]\r\n1=user.dll\r\n"}}));
  const int prod = Index(L"TWIN", kProd);
  const int user = Index(L"twin", kUser);
  if (c.installedBefore) {
    zelPlugin plugin(L"TWIN", kFromProd);
    plugin.ReadSetupIni();
    ASSERT_TRUE(plugin.Install()) << LogText();
    ClearLog();
  }

  Run({{prod, c.productChecked}, {user, c.userChecked}});

  EXPECT_EQ(OwnLog(), c.log) << LogText();
  EXPECT_EQ(Installed(L"TWIN"), c.installedAfter);
  if (!c.installedFrom.empty()) {
    const bool fromProd = c.installedFrom == kFromProd;
    EXPECT_EQ(OnMachine(kInstallPath + L"\\Plugins\\TWIN\\prod.dll"), fromProd) << LogText();
    EXPECT_EQ(OnMachine(kInstallPath + L"\\Plugins\\TWIN\\user.dll"), !fromProd) << LogText();
  }
  // Counted once: the space needed is one copy's.
  const std::uint64_t required = wizard_->RequiredSpace({{prod, true}, {user, true}});
  EXPECT_EQ(required, c.installedAfter ? 0u : std::uint64_t{Weight(L"TWIN", kProd)});
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallSelectedTwinTest, ::testing::ValuesIn(kTwinCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace operations_test
