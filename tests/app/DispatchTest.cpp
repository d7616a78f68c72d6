// Which operation start-up runs, with which mode and source, in which order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CZelinplgApp.h"
#include "platform/Text.h"
#include "support/CinReg.h"
#include "support/Globals.h"
#include "support/Settings.h"
#include "tests/app/AppFixture.h"

namespace {

namespace fs = std::filesystem;
using zel::platform::kHkeyCurrentUser;
using zel::platform::kHkeyLocalMachine;
using zel::platform::kKeyAllAccess;

// Records each operation with the process-wide values it would work from.
class RecordingOperations : public StartupOperations {
public:
  void UninstallPlugin(const std::wstring& name) override { calls.push_back(L"uninstall " + name); }
  void RemoveAllPlugins() override { calls.push_back(L"remove-all" + Limit()); }
  void RepairPlugins() override { calls.push_back(L"repair src=" + g_strSrcDir + Limit()); }
  void RunWizard(WizardMode mode, bool showModal) override {
    calls.push_back(L"wizard " + std::to_wstring(static_cast<int>(mode)) +
                    (showModal ? L" modal" : L" hidden") + L" src=" + g_strSrcDir +
                    (g_bMajorUpgrade ? L" major" : L"") + Limit());
  }
  // The time the operation's programs get, when it has one.
  static std::wstring Limit() {
    return g_dwProgramTimeLimit == zel::platform::kInfinite
               ? L""
               : L" limit=" + std::to_wstring(g_dwProgramTimeLimit);
  }
  std::vector<std::wstring> calls;
};

using zel::test::ResetGlobals;

// The messages of a log, without time stamp and component.
std::vector<std::string> LogMessages(const std::string& log) {
  std::vector<std::string> messages;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find("ZELINPLG: ");
    messages.push_back(at == std::string::npos ? line : line.substr(at + 10));
  }
  return messages;
}

class DispatchTest : public app_test::AppTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(install_ / "MRI2924");
    {
      CinReg client(L"Software\\Norvik\\Vantix\\CurrentVersion", kKeyAllAccess, kHkeyLocalMachine);
      client.WriteString(L"InstallPath", L"C:\\Program Files\\Vantix");
      client.WriteString(L"SourceInstallMRI", L"MRI2924");
    }
    CinReg pluginRoot(kHkeyLocalMachine, kKeyAllAccess, L"X.PLUGIN");
  }
  void InstallResources() {
    fs::copy_file(fs::path(ZEL_BIN_DIR) / "MRI2924" / "ZELINRES.DLL", install_ / "MRI2924" / "ZELINRES.DLL");
  }

  bool Run(const std::wstring& switches, int exitCode = CZelinplgApp::kExitDone) {
    proxy_.line = L"ZELINPLG.EXE " + switches;
    CZelinplgApp app(ops_);
    bool result = app.InitInstance();
    EXPECT_EQ(app.ExitInstance(), exitCode);
    return result;
  }
  void SetSetting(const wchar_t* name, std::uint32_t value) {
    CinReg settings(CinReg::kInstallerKey, kKeyAllAccess, kHkeyLocalMachine);
    settings.WriteDword(name, value);
  }

  std::string Log() const { return zel::test::ReadHostFile(install_ / "instlog.txt"); }

  const fs::path install_ = Host(L"C:\\Program Files\\Vantix");
  RecordingOperations ops_;
};

struct DispatchCase {
  const wchar_t* switches;
  std::vector<std::wstring> calls;
  const char* logged; // a line the log must hold, or nullptr
};

TEST_F(DispatchTest, OrderOfOperations) {
  InstallResources();
  const DispatchCase cases[] = {
      {L"/REMOVE=x.plugin /REMOVEPROD", {L"uninstall X.PLUGIN"}, "Plugins to uninstall X.PLUGIN\r\n"},
      {L"/REMOVE=NOT.THERE", {}, nullptr},
      {L"/REMOVE=X.PLUGIN\\",
       {},
       "Plugin name X.PLUGIN\\ is not a plain plug-in name; nothing is uninstalled\r\n"},
      {L"/REMOVE=X.PLUGIN]Y",
       {},
       "Plugin name X.PLUGIN]Y is not a plain plug-in name; nothing is uninstalled\r\n"},
      {L"/REMOVEPROD /CALLER=WI /INSTALL /SRCDIR=D:\\", {L"remove-all"}, nullptr},
      {L"/DEPENDENCIES", {L"wizard 1 modal src="}, nullptr},
      {L"/REPAIR /SRCDIR=D /CALLER=WI /INSTALL",
       {L"repair src=D", L"wizard 2 modal src=D"},
       "ZELINPLG.EXE  /CALLER=WI /SRCDIR=D\r\n"},
      {L"/DEPENDENCIES /REPAIR /SRCDIR=E:\\SRC", {L"wizard 1 modal src=", L"repair src=E:\\SRC"}, nullptr},
      {L"/REPAIR /SILENT /SRCDIR= /ZELSILENTPLG=X",
       {},
       "SRCDIR parameter was not specified and is needed for the /REPAIR option\r\n"},
      {L"/SILENT /MINORUPG /SRCDIR=D /CALLER=WI",
       {},
       "The ZELSILENTPLG property was not specified unable to install/uninstall plugins in silent mode\r\n"},
      {L"/SILENT /ZELSILENTPLG=C:\\LIST",
       {},
       "The SRCDIR parameter was not specified unable to install/uninstall plugins\r\n"},
      {L"/SILENT /SRCDIR=D:\\ /ZELSILENTPLG=C:\\LIST /CALLER=WI /INSTALL",
       {L"wizard 4 hidden src=D:\\"},
       nullptr},
      {L"/MINORUPG /CALLER=WI", {L"wizard 6 modal src="}, nullptr},
      {L"/MINORUPG /CALLER=tarngui /INSTALL /SRCDIR=D",
       {L"wizard 5 modal src="},
       "Launching ZELUNNAV.EXE\r\n"},
      {L"/MINORUPG /CALLER=OTHER", {}, nullptr},
      {L"/MINORUPG", {}, nullptr},
      {L"/CALLER=WI /MAJORUPG", {L"wizard 2 modal src= major"}, nullptr},
      {L"/CALLER=WI /INSTALL", {}, "Specify the SRCDIR in the command line\r\n"},
      {L"/CALLER=WI /MAINT /SRCDIR=\"D:\\My Plugins\"",
       {L"wizard 2 modal src=D:\\MY PLUGINS"},
       "ZELINPLG.EXE  /CALLER=WI /SRCDIR=D:\\MY PLUGINS\r\n"},
      {L"/CALLER=TARNGUI /INSTALL /SHAREHOST=\\\\SYSTEM1 /SRCDIR=D",
       {L"wizard 3 modal src=\\\\SYSTEM1"},
       "ZELINPLG.EXE  /CALLER=TARNGUI /SHAREHOST=\\\\SYSTEM1\r\n"},
      {L"/CALLER=FOO /INSTALL /SRCDIR=D", {}, nullptr},
      {L"/INSTALL /SRCDIR=D", {}, nullptr},
      {L"/UPGRADE", {}, nullptr},
      {L"/NOTASWITCH", {}, "Aborting due to incorrect parameters specified in the command line\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zel::text::ToUtf8(c.switches));
    ResetGlobals();
    ops_.calls.clear();
    fs::remove(install_ / "instlog.txt");
    EXPECT_TRUE(Run(c.switches));
    EXPECT_EQ(ops_.calls, c.calls);
    if (c.logged) {
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
  }
}

// Another run's lock, as acquireMachineLock answers it: the answers in turn, and every wait asked.
class LockedPlatform : public zel::platform::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  zel::platform::ErrorCode acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                              zel::platform::MachineLock& lock) override {
    waits.push_back(milliseconds);
    const zel::platform::ErrorCode answer = answers.empty() ? zel::platform::ErrorCode(0) : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (answer != 0) return answer;
    return ProxyPlatform::acquireMachineLock(name, milliseconds, lock);
  }
  std::vector<zel::platform::ErrorCode> answers;
  std::vector<std::uint32_t> waits;
};

// A run waits for another one once, logging it, for the time the setting says (300 seconds when it
// is not set); it goes on when the other run ends in time and otherwise ends before its first line
// of work, with its own exit code. A lock that cannot be taken at all ends the run too.
TEST_F(DispatchTest, ARunWaitsForAnotherAndGivesUpAfterTheSetTime) {
  InstallResources();
  const std::string waiting = "Another installation is running on this PC; waiting up to ";
  const struct {
    std::optional<std::uint32_t> setting;
    std::vector<zel::platform::ErrorCode> answers;
    std::vector<std::uint32_t> waits;
    int exitCode;
    std::vector<std::string> logged;
  } cases[] = {
      {std::nullopt, {258, 0}, {0, 300000}, 0, {waiting + "300 seconds for it to end", std::string(65, '*')}},
      {7,
       {258, 258},
       {0, 7000},
       2,
       {waiting + "7 seconds for it to end",
        "Another installation was still running after 7 seconds; this run ends without changing anything"}},
      {0,
       {258, 258},
       {0, 0},
       2,
       {waiting + "0 seconds for it to end",
        "Another installation was still running after 0 seconds; this run ends without changing anything"}},
      {7,
       {5},
       {0},
       1,
       {"The lock that keeps installations apart cannot be taken, rc= 5; this run ends without changing "
        "anything"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.exitCode << " after " << c.waits.size() << " tries");
    ResetGlobals();
    ops_.calls.clear();
    fs::remove(install_ / "instlog.txt");
    {
      CinReg settings(CinReg::kInstallerKey, kKeyAllAccess, kHkeyLocalMachine);
      settings.DeleteValue(zel::support::kOtherRunWaitSetting);
      if (c.setting) settings.WriteDword(zel::support::kOtherRunWaitSetting, *c.setting);
    }
    LockedPlatform locked(proxy_);
    locked.answers = c.answers;
    zel::platform::PlatformOverride use(locked);
    EXPECT_EQ(Run(L"/REMOVEPROD", c.exitCode), c.exitCode == 0);
    EXPECT_EQ(locked.waits, c.waits);
    EXPECT_EQ(ops_.calls,
              c.exitCode == 0 ? std::vector<std::wstring>{L"remove-all"} : std::vector<std::wstring>{});
    const std::vector<std::string> lines = LogMessages(Log());
    ASSERT_GE(lines.size(), c.logged.size()) << Log();
    for (std::size_t i = 0; i < c.logged.size(); ++i) EXPECT_EQ(lines[i], c.logged[i]);
    if (c.exitCode != 0) {
      EXPECT_EQ(lines.size(), c.logged.size()) << "nothing else of the run is logged";
    }
  }
}

// The unattended operations give their programs the set time; the others, and every operation
// without the setting, wait for them without a limit.
TEST_F(DispatchTest, UnattendedOperationsLimitTheirPrograms) {
  InstallResources();
  SetSetting(zel::support::kProgramTimeLimitSetting, 90);
  EXPECT_TRUE(Run(L"/REPAIR /SRCDIR=D /CALLER=WI /INSTALL"));
  EXPECT_TRUE(Run(L"/REMOVEPROD"));
  EXPECT_TRUE(Run(L"/SILENT /SRCDIR=D:\\ /ZELSILENTPLG=C:\\LIST"));
  EXPECT_TRUE(Run(L"/MINORUPG /CALLER=WI"));
  SetSetting(zel::support::kProgramTimeLimitSetting, 0);
  EXPECT_TRUE(Run(L"/REMOVEPROD"));
  EXPECT_EQ(ops_.calls,
            (std::vector<std::wstring>{L"repair src=D limit=90000", L"wizard 2 modal src=D",
                                       L"remove-all limit=90000", L"wizard 4 hidden src=D:\\ limit=90000",
                                       L"wizard 6 modal src=D:\\", L"remove-all"}));
  EXPECT_EQ(g_dwProgramTimeLimit, zel::platform::kInfinite);
}

TEST_F(DispatchTest, RemoveNeedsNoResourceLibrary) {
  EXPECT_TRUE(Run(L"/REMOVE=X.PLUGIN"));
  EXPECT_EQ(ops_.calls, std::vector<std::wstring>{L"uninstall X.PLUGIN"});
}

TEST_F(DispatchTest, MissingResourceLibraryEndsBeforeAnyOperation) {
  EXPECT_FALSE(Run(L"/DEPENDENCIES /CALLER=WI /INSTALL /SRCDIR=D"));
  EXPECT_TRUE(ops_.calls.empty());
  EXPECT_NE(
      Transcript().find("  title: ZELINRES.DLL\n  text: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL\n"),
      std::string::npos)
      << Transcript();
}

TEST_F(DispatchTest, StartUpLinesAndLanguageDirectory) {
  InstallResources();
  {
    // The user's language wins over the language the client was installed from.
    CinReg nls(kHkeyCurrentUser, kKeyAllAccess, L"NLS");
    nls.WriteString(L"National Language Version", L"MRI2924");
  }
  EXPECT_TRUE(Run(L"/UPGRADE"));
  const std::string log = Log();
  const std::string stars(65, '*');
  EXPECT_NE(log.find("ZELINPLG: " + stars + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ZELINPLG: Command line : ZELINPLG.EXE /UPGRADE\r\n"), std::string::npos);
  EXPECT_NE(log.find("ZELINPLG: Opening MRI from the following path:\r\n"), std::string::npos);
  EXPECT_NE(log.find("ZELINPLG: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL\r\n"), std::string::npos);
}

TEST_F(DispatchTest, InteractiveInstallDeletesTheOldReport) {
  InstallResources();
  std::ofstream(install_ / "dependency.txt") << "old";
  EXPECT_TRUE(Run(L"/CALLER=WI /INSTALL /SRCDIR=D:\\"));
  EXPECT_FALSE(fs::exists(install_ / "dependency.txt"));
}

TEST_F(DispatchTest, ProductRemovalDeletesTheCatalogue) {
  std::ofstream(install_ / "Plugin.ini") << "[X]\r\n";
  EXPECT_TRUE(Run(L"/REMOVEPROD"));
  EXPECT_FALSE(fs::exists(install_ / "Plugin.ini"));
  EXPECT_EQ(ops_.calls, std::vector<std::wstring>{L"remove-all"});
}

} // namespace
