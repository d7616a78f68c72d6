// ReadProgramSection: which program sections are usable and how that is recorded.
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

// The descriptor holds one section for each outcome: a usable one, one without Program, one whose
// Program leads out, one with a name outside the flagged kinds, and an empty one.
class ProgramsTest : public PluginTest {
protected:
  void SetUp() override {
    PluginTest::SetUp();
    plugin_ = MakePlugin(L"P.PROG", "[PreInstallProgram]\r\nProgram=setup\\pre.exe\r\nCmdLine=/x\r\n"
                                    "[PostInstallProgram]\r\nCmdLine=/y\r\nWait=N\r\n"
                                    "[UninstallProgram]\r\nProgram=..\\..\\Windows\\System32\\evil.exe\r\n"
                                    "[OtherProgram]\r\nProgram=other.exe\r\n"
                                    "[EmptyProgram]\r\n");
  }
  // Reads one section of P.PROG's descriptor and records it, if usable, in the install path's
  // Plugin.ini.
  void Read(const wchar_t* section) {
    plugin_->ReadProgramSection(SourceDir(L"P.PROG") + L"\\SETUP.INI", section,
                                kInstallPath + L"\\Plugin.ini");
  }
  std::unique_ptr<zelPlugin> plugin_;
};

TEST_F(ProgramsTest, AUsableSectionIsRecordedFlaggedAndLogged) {
  // The section name matches case-insensitively, but the catalogue key keeps the spelling it was
  // given, "preinstallprogram=Y".
  Read(L"preinstallprogram");
  EXPECT_TRUE(plugin_->HasPreInstallProgram());
  EXPECT_EQ(Catalogue(), "[P.PROG]\r\npreinstallprogram=Y\r\n");
  EXPECT_TRUE(Logged("ZELINPLG: Preinstall program found in C:\\Src\\P.PROG\\SETUP.INI\r\n"));
}

TEST_F(ProgramsTest, ASectionWithoutProgramIsLoggedAndNotRecorded) {
  // Refused without Program: no flag is set, no catalogue file is created, and the reason is
  // logged with the descriptor's path.
  Read(L"PostInstallProgram");
  EXPECT_FALSE(plugin_->HasPostInstallProgram());
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini"));
  EXPECT_TRUE(Logged("ZELINPLG: The program section PostInstallProgram in C:\\Src\\P.PROG\\SETUP.INI "
                     "does not have a required Program value.\r\n"));
}

TEST_F(ProgramsTest, MissingAndEmptySectionsAreSilent) {
  // A section absent from the descriptor and one with no keys both leave the log empty.
  Read(L"PreUpgradeProgram");
  Read(L"EmptyProgram");
  EXPECT_FALSE(plugin_->HasPreUpgradeProgram());
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini"));
  EXPECT_EQ(LogText(), "");
}

TEST_F(ProgramsTest, AProgramOutsideThePluginIsNeverRecorded) {
  // A relative path that climbs out of the plug-in's directory is logged and dropped.
  Read(L"UninstallProgram");
  EXPECT_FALSE(plugin_->HasUninstallProgram());
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.PROG: ..\\..\\Windows\\System32\\evil.exe leads out of its "
                     "directory and is ignored\r\n"));
}

TEST_F(ProgramsTest, AProgramThatIsAPatternOrEndsAtANulIsNeverRecorded) {
  // The Program value ends at the NUL, leaving "..", which is refused as leading out. "*.exe" is
  // refused as a pattern.
  auto plugin = MakePlugin(L"P.PROG2", std::string("[PreInstallProgram]\r\nProgram=*.exe\r\n"
                                                   "[PostInstallProgram]\r\nProgram=..") +
                                           '\0' + "\\x.exe\r\n");
  for (const wchar_t* section : {L"PreInstallProgram", L"PostInstallProgram"}) {
    plugin->ReadProgramSection(SourceDir(L"P.PROG2") + L"\\SETUP.INI", section,
                               kInstallPath + L"\\Plugin.ini");
  }
  EXPECT_FALSE(plugin->HasPreInstallProgram());
  EXPECT_FALSE(plugin->HasPostInstallProgram());
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.PROG2: *.exe is not a usable file name and is ignored\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.PROG2: .. leads out of its directory and is ignored\r\n"));
}

TEST_F(ProgramsTest, AnotherSectionIsRecordedWithoutAFlag) {
  // Recorded in the catalogue, but no Has...Program flag covers it and no "program found" line is
  // logged.
  Read(L"OtherProgram");
  EXPECT_EQ(Catalogue(), "[P.PROG]\r\nOtherProgram=Y\r\n");
  EXPECT_FALSE(Logged("program found"));
}

} // namespace
} // namespace plugin_test
