// Language detection: which language directories qualify, with which declared size, and what a
// plug-in without a usable language leaves behind.
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

class LanguagesTest : public PluginTest {
protected:
  // Writes a SETUP.INI that declares only the plug-in version and reads it back. The default of 5
  // matches the Version=5 that most language directories here carry.
  std::unique_ptr<zelPlugin> Read(const std::wstring& id, int version = 5) {
    auto plugin = MakePlugin(id, "[Plugin Info]\r\nVersion=" + std::to_string(version) + "\r\n");
    plugin->ReadSetupIni();
    return plugin;
  }
  // Collects the directory names in the order the plug-in keeps its language entries, so the tests
  // below compare both the membership and the order.
  static std::vector<std::wstring> Names(const zelPlugin& plugin) {
    std::vector<std::wstring> names;
    for (const auto& mri : plugin.GetMRIList()) names.push_back(mri.GetDirName());
    return names;
  }
};

// The fixture sets MRI2924 as the source language, so it qualifies without a key below
// kComponentsKey. MRI2931 qualifies through its key. MRI2928 has no key, so it is logged and left
// out.
TEST_F(LanguagesTest, TheSourceLanguageNeedsNoComponentKeyOthersDo) {
  AddLanguage(L"P.L", L"MRI2931", "Version=5\r\n");
  AddLanguage(L"P.L", L"MRI2928", "Version=5\r\n");
  AddLanguage(L"P.L", L"MRI2924", "Version=5\r\nMRISize=100\r\n");
  CreateKey(kComponentsKey + L"\\MRI2931");
  auto plugin = Read(L"P.L");
  EXPECT_FALSE(plugin->HasLanguageProblem());
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_EQ(Names(*plugin), (std::vector<std::wstring>{L"MRI2924", L"MRI2931"}));
  EXPECT_EQ(plugin->GetMRIEntry(0)->GetVersion(), 5);
  // The declared size is MRISize plus an allowance of 512, here 100 + 512 = 612.
  EXPECT_EQ(plugin->GetMRIEntry(0)->GetSize(), 612);
  EXPECT_EQ(plugin->GetMRIEntry(1)->GetDirName(), L"MRI2931");
  // With two entries, index 2 is past the end, and the lookup answers null instead of failing.
  EXPECT_EQ(plugin->GetMRIEntry(2), nullptr);
  EXPECT_TRUE(Logged("ZELINPLG: MRI MRI2928 available on plug-in but not installed on PC\r\n"));
  // The catalogue joins the qualifying names with commas, in the same order as the entries.
  EXPECT_NE(Catalogue().find("MRIDirectory=MRI2924,MRI2931\r\n"), std::string::npos);
}

TEST_F(LanguagesTest, TheSourceLanguageIsComparedWithoutCaseAndKeepsItsNameOnDisk) {
  AddLanguage(L"P.CASE", L"mri2924", "Version=5\r\n");
  auto plugin = Read(L"P.CASE");
  EXPECT_EQ(Names(*plugin), (std::vector<std::wstring>{L"mri2924"}));
}

TEST_F(LanguagesTest, ALanguageWithoutMRISizeDeclaresOnlyTheAllowance) {
  // Listed in this order by the directory search; the second must not take over the first's size.
  AddLanguage(L"P.SIZE", L"MRI2924", "Version=5\r\nMRISize=1000\r\n");
  AddLanguage(L"P.SIZE", L"MRI2931", "Version=5\r\n");
  // A size of zero gives the same result as a missing MRISize. Each entry adds 512 to its own
  // value, so the entries give 1512, 512 and 512.
  AddLanguage(L"P.SIZE", L"MRI2932", "Version=5\r\nMRISize=0\r\n");
  CreateKey(kComponentsKey + L"\\MRI2931");
  CreateKey(kComponentsKey + L"\\MRI2932");
  auto plugin = Read(L"P.SIZE");
  ASSERT_EQ(plugin->GetMRICount(), 3u);
  EXPECT_EQ(plugin->GetMRIEntry(0)->GetSize(), 1512);
  EXPECT_EQ(plugin->GetMRIEntry(1)->GetSize(), 512);
  EXPECT_EQ(plugin->GetMRIEntry(2)->GetSize(), 512);
}

TEST_F(LanguagesTest, EveryLanguageWithAnotherVersionLeavesNoneAndBlocks) {
  // The resource library is loaded so that the report's two heading lines come from strings 4036
  // and 4035.
  LoadResources();
  AddLanguage(L"P.VER", L"MRI2924", "Version=4\r\n");
  // A directory without MRISETUP.INI reads as version 0, so it mismatches the plug-in's version 5
  // even though its key exists.
  WriteBytes(SourceDir(L"P.VER") + L"\\MRI2931\\readme.txt", "no MRISETUP.INI here"); // version 0
  CreateKey(kComponentsKey + L"\\MRI2931");
  auto plugin = Read(L"P.VER");
  EXPECT_EQ(plugin->GetMRICount(), 0u);
  EXPECT_TRUE(plugin->HasLanguageProblem());
  EXPECT_TRUE(plugin->IsBlocked());
  EXPECT_TRUE(Logged(
      "ZELINPLG: Plugin P.VER MRISETUP.INI version in MRI2924 does not match with the SETUP.INI value\r\n"));
  EXPECT_TRUE(Logged(
      "ZELINPLG: Plugin P.VER MRISETUP.INI version in MRI2931 does not match with the SETUP.INI value\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.VER has language dependencies\r\n"));
  // When no language remains, dependency.txt names the plug-in below the two headings, as UTF-16
  // with a byte-order mark.
  EXPECT_EQ(Report(), Utf16File(L"\r\n" + Res(4036) + Res(4035) + L"\r\n\tP.VER\r\n"));
  // A plug-in left with no languages writes no MRIDirectory key at all.
  EXPECT_EQ(Catalogue().find("MRIDirectory"), std::string::npos);
}

TEST_F(LanguagesTest, NoLanguageDirectoryAtAll) {
  // Read creates C:\Src\P.NONE holding only SETUP.INI, so the search finds no language directory.
  auto plugin = Read(L"P.NONE");
  EXPECT_TRUE(plugin->HasLanguageProblem());
  EXPECT_TRUE(plugin->IsBlocked());
  EXPECT_TRUE(Logged("ZELINPLG: No MRI subdirectory found in the C:\\Src\\P.NONE directory\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.NONE has language dependencies\r\n"));
  // Without a resource module the two lines still appear, the first one empty.
  EXPECT_EQ(Report(), Utf16File(L"\r\n\r\n\tP.NONE\r\n"));
}

TEST_F(LanguagesTest, AVersionZeroPluginMatchesALanguageWithoutVersion) {
  WriteBytes(SourceDir(L"P.ZERO") + L"\\MRI2924\\MRISETUP.INI", "[MRI Info]\r\nMRISize=10\r\n");
  // The missing Version key reads as 0 and matches the plug-in's version 0. The size works out to
  // 10 + 512 = 522.
  auto plugin = Read(L"P.ZERO", 0);
  ASSERT_EQ(plugin->GetMRICount(), 1u);
  EXPECT_EQ(plugin->GetMRIEntry(0)->GetVersion(), 0);
  EXPECT_EQ(plugin->GetMRIEntry(0)->GetSize(), 522);
}

TEST_F(LanguagesTest, ALanguageNameThatCannotBeListedSafelyIsPassedOver) {
  AddLanguage(L"P.COMMA", L"MRI2924", "Version=5\r\n");
  AddLanguage(L"P.COMMA", L"MRI29,31", "Version=5\r\n");
  // The key exists, so the name is refused only because of the comma, and MRI2924 stays as the
  // sole entry.
  CreateKey(kComponentsKey + L"\\MRI29,31");
  auto plugin = Read(L"P.COMMA");
  EXPECT_EQ(Names(*plugin), (std::vector<std::wstring>{L"MRI2924"}));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.COMMA: language directory MRI29,31 is not a plain directory name "
                     "and is ignored\r\n"));
}

} // namespace
} // namespace plugin_test
