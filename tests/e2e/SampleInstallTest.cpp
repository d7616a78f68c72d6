// The richest sample plug-in installed on a machine made by make-machine: its help archive is
// unpacked by the machine's Java runtime (the host's JDK), its programs are the stand-in
// plugprog.exe and its registry file is imported by the project's REGEDIT.
#include <string>

#include "MachineFixture.h"
#include "platform/Platform.h"
#include "platform/posix/PosixPlatform.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace {

using e2e::MachineTest;
namespace pf = zel::platform;
namespace fs = std::filesystem;

class SampleInstallTest : public MachineTest {};

TEST_F(SampleInstallTest, LedgerIsInstalledWithItsHelpUnpackedByTheJavaRuntime) {
  MakeMachine(true);
  ASSERT_TRUE(fs::exists(install_ / "JRE" / "bin" / "javaw.exe")) << "make-machine found no JDK";
  pf::posix::PosixPlatform platform(root_.string());
  pf::PlatformOverride use(platform);
  g_strInstallPath = L"C:\\Program Files\\Vantix";
  g_strLogFile = g_strInstallPath + L"\\instlog.txt";
  g_bMajorUpgrade = false;

  zelPlugin ledger(L"NORVIK.LEDGER", L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER");
  ledger.ReadSetupIni();
  ASSERT_TRUE(ledger.Install()) << e2e::ReadFile(install_ / "instlog.txt");

  const fs::path plugin = install_ / "Plugins" / "NORVIK.LEDGER";
  EXPECT_EQ(e2e::ReadFile(install_ / "eclipse" / "plugins" / "com.norvik.ledger.help" / "index.html"),
            "<html><body><h1>Ledger Views</h1></body></html>\n");
  EXPECT_FALSE(fs::exists(install_ / "eclipse" / "plugins" / "ledgerhelp.zip"));
  for (const char* file : {"SETUP.INI", "PLUGIN.INI", "ledger.dll", "ledger.reg", "ledger_en.jar"})
    EXPECT_TRUE(fs::exists(plugin / file)) << file;
  EXPECT_TRUE(fs::exists(root_ / "drive_c" / "Windows" / "System32" / "ledgsys.dll"));
  EXPECT_EQ(
      CinReg(L"Software\\Norvik\\Ledger Views", 0x20019, pf::kHkeyLocalMachine).ReadString(L"InstallDir"),
      L"C:\\Program Files\\Vantix\\Plugins\\NORVIK.LEDGER");
  std::uint32_t installed = 0;
  EXPECT_EQ(CinReg(pf::kHkeyLocalMachine, 0x20019, L"NORVIK.LEDGER").ReadDword(L"Installed", installed), 0u);
  EXPECT_EQ(installed, 1u);
  // The pre-install and post-install programs each wrote a start and an end line.
  const std::string runs = e2e::ReadFile(root_ / "drive_c" / "plugprog.log");
  EXPECT_NE(runs.find("prepare.exe\" /quiet"), std::string::npos) << runs;
  EXPECT_NE(runs.find("ledgpost.exe"), std::string::npos) << runs;
}

} // namespace
