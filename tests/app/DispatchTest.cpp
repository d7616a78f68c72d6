// Which operation start-up runs, with which mode and source, in which order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CZelinplgApp.h"
#include "platform/Text.h"
#include "support/CinReg.h"
#include "support/Globals.h"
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
  void RemoveAllPlugins() override { calls.push_back(L"remove-all"); }
  void RepairPlugins() override { calls.push_back(L"repair src=" + g_strSrcDir); }
  void RunWizard(WizardMode mode, bool showModal) override {
    calls.push_back(L"wizard " + std::to_wstring(static_cast<int>(mode)) +
                    (showModal ? L" modal" : L" hidden") + L" src=" + g_strSrcDir +
                    (g_bMajorUpgrade ? L" major" : L""));
  }
  std::vector<std::wstring> calls;
};

using zel::test::ResetGlobals;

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

  bool Run(const std::wstring& switches) {
    proxy_.line = L"ZELINPLG.EXE " + switches;
    CZelinplgApp app(ops_);
    bool result = app.InitInstance();
    EXPECT_EQ(app.ExitInstance(), 0);
    return result;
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
      {L"/REMOVE=X.PLUGIN\\", {}, "Plugin name X.PLUGIN\\ is not a plain plug-in name; nothing is uninstalled\r\n"},
      {L"/REMOVE=X.PLUGIN]Y", {}, "Plugin name X.PLUGIN]Y is not a plain plug-in name; nothing is uninstalled\r\n"},
      {L"/REMOVEPROD /CALLER=WI /INSTALL /SRCDIR=D:\\", {L"remove-all"}, nullptr},
      {L"/DEPENDENCIES", {L"wizard 1 modal src="}, nullptr},
      {L"/REPAIR /SRCDIR=D /CALLER=WI /INSTALL", {L"repair src=D", L"wizard 2 modal src=D"},
       "ZELINPLG.EXE  /CALLER=WI /SRCDIR=D\r\n"},
      {L"/DEPENDENCIES /REPAIR /SRCDIR=E:\\SRC",
       {L"wizard 1 modal src=", L"repair src=E:\\SRC"}, nullptr},
      {L"/REPAIR /SILENT /SRCDIR= /ZELSILENTPLG=X", {},
       "SRCDIR parameter was not specified and is needed for the /REPAIR option\r\n"},
      {L"/SILENT /MINORUPG /SRCDIR=D /CALLER=WI", {},
       "The ZELSILENTPLG property was not specified unable to install/uninstall plugins in silent mode\r\n"},
      {L"/SILENT /ZELSILENTPLG=C:\\LIST", {},
       "The SRCDIR parameter was not specified unable to install/uninstall plugins\r\n"},
      {L"/SILENT /SRCDIR=D:\\ /ZELSILENTPLG=C:\\LIST /CALLER=WI /INSTALL",
       {L"wizard 4 hidden src=D:\\"}, nullptr},
      {L"/MINORUPG /CALLER=WI", {L"wizard 6 modal src="}, nullptr},
      {L"/MINORUPG /CALLER=tarngui /INSTALL /SRCDIR=D", {L"wizard 5 modal src="}, "Launching ZELUNNAV.EXE\r\n"},
      {L"/MINORUPG /CALLER=OTHER", {}, nullptr},
      {L"/MINORUPG", {}, nullptr},
      {L"/CALLER=WI /MAJORUPG", {L"wizard 2 modal src= major"}, nullptr},
      {L"/CALLER=WI /INSTALL", {}, "Specify the SRCDIR in the command line\r\n"},
      {L"/CALLER=WI /MAINT /SRCDIR=\"D:\\My Plugins\"", {L"wizard 2 modal src=D:\\MY PLUGINS"},
       "ZELINPLG.EXE  /CALLER=WI /SRCDIR=D:\\MY PLUGINS\r\n"},
      {L"/CALLER=TARNGUI /INSTALL /SHAREHOST=\\\\SYSTEM1 /SRCDIR=D", {L"wizard 3 modal src=\\\\SYSTEM1"},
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

TEST_F(DispatchTest, RemoveNeedsNoResourceLibrary) {
  EXPECT_TRUE(Run(L"/REMOVE=X.PLUGIN"));
  EXPECT_EQ(ops_.calls, std::vector<std::wstring>{L"uninstall X.PLUGIN"});
}

TEST_F(DispatchTest, MissingResourceLibraryEndsBeforeAnyOperation) {
  EXPECT_FALSE(Run(L"/DEPENDENCIES /CALLER=WI /INSTALL /SRCDIR=D"));
  EXPECT_TRUE(ops_.calls.empty());
  EXPECT_NE(Transcript().find("  title: ZELINRES.DLL\n  text: C:\\Program Files\\Vantix\\MRI2924\\ZELINRES.DLL\n"),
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
