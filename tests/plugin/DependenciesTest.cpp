// CheckDependencies and dependency.txt: the catalogue's rows, groups and members, component 200,
// the report's lines and bytes, and the dependency lists as a plug-in's read leaves them.
#include "tests/plugin/PluginFixture.h"

#include <algorithm>

#include "platform/FaultPlatform.h"
#include "plugin/DependencyCatalogue.h"

namespace plugin_test {
namespace {

class DependenciesTest : public PluginTest {
protected:
  // Checks the lists as ReadSetupIni would after mirroring them into the catalogue.
  std::unique_ptr<zelPlugin> Check(const std::wstring& id, const wchar_t* stratos, const wchar_t* lumen) {
    const std::wstring catalogue = kInstallPath + L"\\Plugin.ini";
    if (stratos) zel::plugin::WriteProfileString(id.c_str(), L"Halden_Stratos", stratos, catalogue);
    if (lumen) zel::plugin::WriteProfileString(id.c_str(), L"Halden_Vantix_Lumen", lumen, catalogue);
    auto plugin = std::make_unique<zelPlugin>(id, SourceDir(id));
    plugin->CheckDependencies(catalogue);
    return plugin;
  }
  // The report of one blocked plug-in: its three first lines, then one line per missing part.
  std::wstring Block(const std::wstring& id, const std::vector<std::wstring>& parts) {
    std::wstring text = Res(4036) + Res(4028) + L"\r\n\t" + id + L"\r\n" + Res(4037) + L"\r\n";
    for (const std::wstring& part : parts) text += L"\t" + part + L"\r\n";
    return text;
  }
  std::string ReportOf(const std::wstring& body) { return Utf16File(L"\r\n" + body); }

  // Every registry name of the feature numbers 101 to 119 except `except`.
  void InstallAllFeaturesExcept(std::initializer_list<int> except) {
    for (int n = 101; n <= 119; ++n) {
      if (std::find(except.begin(), except.end(), n) != except.end()) continue;
      const auto* row = zel::plugin::FeatureNumberRow(n);
      if (*row->registryName) InstallPart(row->registryName);
    }
  }
};

TEST_F(DependenciesTest, OneMissingFeatureWritesTheHeadingOnceThenThePart) {
  LoadResources();
  InstallPart(L"Halden Stratos");
  auto plugin = Check(L"P.ONE", L"1,5", nullptr);
  EXPECT_TRUE(plugin->HasDependencyUnmet());
  EXPECT_FALSE(plugin->HasDependencies());
  EXPECT_TRUE(plugin->IsBlocked());
  EXPECT_EQ(Report(), ReportOf(Block(L"P.ONE", {Res(4076)})));
  EXPECT_EQ(Report().substr(0, 6), std::string("\xFF\xFE\x0D\x00\x0A\x00", 6));
}

TEST_F(DependenciesTest, BothListsShareOneHeadingAndReportInListOrder) {
  LoadResources();
  auto plugin = Check(L"P.TWO", L"2", L"3");
  EXPECT_EQ(Report(), ReportOf(Block(L"P.TWO", {Res(4073), Res(4068)})));
}

TEST_F(DependenciesTest, EverythingInstalledWritesNothing) {
  InstallPart(L"halden stratos feature 01"); // names compare without regard to case
  InstallPart(L"Vantix Component 03");
  auto plugin = Check(L"P.OK", L"2", L"3");
  EXPECT_FALSE(plugin->HasDependencyUnmet());
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
}

TEST_F(DependenciesTest, GroupsAreCheckedThroughTheirMembers) {
  LoadResources();
  struct Case {
    const wchar_t* lumen;
    std::vector<std::uint32_t> missing; // display strings, in order
  };
  const Case cases[] = {
      {L"2", {4068, 4069}},
      {L"113", {4084, 4085, 4086}},
      {L"18", {4101, 4102}},
      {L"22", {4105, 4107}},
      // 9 is a member of 8 and is checked by its own name, that of 10, shown with its own string.
      {L"8", {4091, 4092, 4093, 4094, 4095, 4096, 4108}},
      {L"9", {4092, 4093}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.lumen));
    fs::remove(Host(kInstallPath + L"\\dependency.txt"));
    const std::wstring id = L"P.GROUP" + std::to_wstring(++n);
    Check(id, nullptr, c.lumen);
    std::vector<std::wstring> parts;
    for (std::uint32_t s : c.missing) parts.push_back(Res(s));
    EXPECT_EQ(Report(), ReportOf(Block(id, parts)));
  }
}

TEST_F(DependenciesTest, AGroupIsNeverLookedUpUnderItsOwnName) {
  InstallPart(L"Vantix Component 03");
  InstallPart(L"Vantix Component 04");
  auto plugin = Check(L"P.G2", nullptr, L"2");
  EXPECT_FALSE(plugin->HasDependencyUnmet());
  // 9 as a member counts as installed when component 10 is: it shares that subkey.
  for (const wchar_t* part : {L"Vantix Component 10", L"Vantix Component 11", L"Vantix Component 12",
                              L"Vantix Component 13", L"Vantix Component 14", L"Vantix Component 28"}) {
    InstallPart(part);
  }
  EXPECT_FALSE(Check(L"P.G8", nullptr, L"8")->HasDependencyUnmet());
}

TEST_F(DependenciesTest, ComponentSevenChecksItsSixteenConsoleFeatures) {
  LoadResources();
  // 108, 110 and 113 are no members: leaving them out changes nothing.
  InstallAllFeaturesExcept({108, 110, 113});
  EXPECT_FALSE(Check(L"P.SEVEN", nullptr, L"7")->HasDependencyUnmet());
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));

  // Without any of them, the sixteen members are reported in their order.
  ASSERT_EQ(pf::Sys().regDeleteTree(pf::kHkeyLocalMachine, kComponentsKey), 0u);
  Check(L"P.SEVEN2", nullptr, L"7");
  std::vector<std::wstring> parts;
  for (std::uint32_t s : {4073u, 4074u, 4075u, 4076u, 4077u, 4078u, 4079u, 4080u, 4081u, 4082u, 4084u, 4085u,
                          4086u, 4087u, 4088u, 4089u}) {
    parts.push_back(Res(s));
  }
  EXPECT_EQ(Report(), ReportOf(Block(L"P.SEVEN2", parts)));
}

TEST_F(DependenciesTest, PartsThatCanNeverBeFoundAreAlwaysReported) {
  // A subkey with an empty-looking name cannot exist; row 13 and component 27 have no name.
  InstallPart(L"Nothing");
  EXPECT_TRUE(Check(L"P.S13", L"13", nullptr)->HasDependencyUnmet());
  EXPECT_TRUE(Check(L"P.L27", nullptr, L"27")->HasDependencyUnmet());
}

TEST_F(DependenciesTest, EmptyItemsCountAsZeroAndCheckNothing) {
  LoadResources();
  InstallPart(L"Halden Stratos");
  InstallPart(L"Halden Stratos Feature 01");
  auto plugin = Check(L"P.EMPTY", L"1,,2", nullptr);
  EXPECT_EQ(Report(), ReportOf(Block(L"P.EMPTY", {L"Nothing"})));

  InstallPart(L"Nothing");
  fs::remove(Host(kInstallPath + L"\\dependency.txt"));
  EXPECT_FALSE(Check(L"P.EMPTY2", L"1,,2", L"")->HasDependencyUnmet());
  // An empty list (a key with no value) is no list.
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
}

TEST_F(DependenciesTest, ValuesWithoutARowCheckNothing) {
  for (const wchar_t* lumen : {L"100", L"29", L"99", L"120", L"199", L"201", L"-1"}) {
    SCOPED_TRACE(Utf8(lumen));
    EXPECT_FALSE(Check(L"P.NOROW", nullptr, lumen)->HasDependencyUnmet());
  }
  auto stratos = Check(L"P.BIG", L"16,-3", nullptr);
  EXPECT_FALSE(stratos->HasDependencyUnmet());
  EXPECT_EQ(LogCount("ZELINPLG: Halden_Stratos value in SETUP.INI for plugin P.BIG is incorrect valid values "
                     "1 - 15\r\n"),
            1u);
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
}

TEST_F(DependenciesTest, RowsWithoutAStringShowTheirRegistryName) {
  LoadResources();
  Check(L"P.NAMES", L"10", L"5");
  EXPECT_EQ(Report(), ReportOf(Block(L"P.NAMES", {L"Halden Stratos Feature 08", L"Vantix Component 05"})));
}

TEST_F(DependenciesTest, ComponentTwoHundredHasItsOwnNameAndText) {
  LoadResources();
  Check(L"P.200", nullptr, L"200");
  EXPECT_EQ(Report(), ReportOf(Block(L"P.200", {Res(4109)})));
  InstallPart(zel::plugin::kComponent200RegistryName);
  EXPECT_FALSE(Check(L"P.200B", nullptr, L"200")->HasDependencyUnmet());
}

TEST_F(DependenciesTest, WithoutResourceStringsTheReportStillNamesEachPart) {
  // No resource module: component 200 falls back to its fixed text, rows to their names.
  Check(L"P.BARE", L"1", L"200");
  EXPECT_EQ(Report(), ReportOf(L"\r\n\tP.BARE\r\n\r\n\tHalden Stratos\r\n\tVantix Component 200\r\n"));
}

TEST_F(DependenciesTest, ReportsOfSeveralPluginsFollowEachOther) {
  LoadResources();
  Check(L"P.A", L"1", nullptr);
  Check(L"P.B", nullptr, L"1");
  EXPECT_EQ(Report(), ReportOf(Block(L"P.A", {Res(4072)}) + Block(L"P.B", {Res(4066)})));
}

TEST_F(DependenciesTest, AReportThatCannotBeWrittenIsLoggedAndStillBlocks) {
  pf::FaultPlatform faults(Base());
  faults.AddRule({L"openFile", L"*dependency.txt", 0, 5});
  pf::PlatformOverride use(faults);
  auto plugin = Check(L"P.LOCKED", L"1,2", nullptr);
  EXPECT_TRUE(plugin->HasDependencyUnmet());
  EXPECT_EQ(LogCount("ZELINPLG: Unable to write to dependency.txt file\r\n"), 1u);
}

// A registry another program holds (170), or one that cannot be read, is no missing part: the
// plug-in stays out, but the log gives the error and dependency.txt says the check could not be
// made, once, however many parts were left to check.
TEST_F(DependenciesTest, ARegistryThatCannotBeReadIsReportedAsSuchNotAsAMissingPart) {
  LoadResources();
  const std::wstring components =
      L"HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components";
  const struct {
    const char* name;
    pf::FaultPlatform::Rule rule;
    pf::ErrorCode error;
  } cases[] = {
      {"busy while reading", {L"regEnumKey", components, 0, pf::err::kBusy}, pf::err::kBusy},
      {"busy from the second part on", {L"regEnumKey", components, 3, pf::err::kBusy}, pf::err::kBusy},
      {"cannot be opened",
       {L"regCreateKey", components, 0, pf::err::kRegistryIoFailed},
       pf::err::kRegistryIoFailed},
  };
  InstallPart(L"Halden Stratos");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host(kInstallPath + L"\\dependency.txt"));
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
    pf::FaultPlatform faults(Base());
    faults.AddRule(c.rule);
    pf::PlatformOverride use(faults);
    auto plugin = Check(L"P.BUSY", L"1,2,3", nullptr);
    EXPECT_TRUE(plugin->IsBlocked());
    EXPECT_FALSE(plugin->HasDependencyUnmet());
    EXPECT_EQ(plugin->GetDependencyCheckError(), c.error);
    EXPECT_EQ(Report(), ReportOf(Res(4036) + zel::text::ReplaceAll(Res(4117), L"%s", L"P.BUSY") + L"\r\n"));
    EXPECT_EQ(LogCount("ZELINPLG: Plugin P.BUSY: its dependencies cannot be checked, the registry key "
                       "HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_"
                       "Installable_Components "
                       "cannot be read, rc= " +
                       std::to_string(c.error) + "\r\n"),
              1u);
  }
  // The next check starts afresh.
  auto plugin = Check(L"P.BUSY", L"1", nullptr);
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_EQ(plugin->GetDependencyCheckError(), 0u);
}

TEST_F(DependenciesTest, WriteDependencyLineAppendsTheLineEndToTheCallersText) {
  zelPlugin plugin(L"P.W", SourceDir(L"P.W"));
  std::wstring first = L"caf\u00e9 \U0001F600";
  EXPECT_TRUE(plugin.WriteDependencyLine(first));
  EXPECT_EQ(first, L"caf\u00e9 \U0001F600\r\n");
  std::wstring second = L"";
  EXPECT_TRUE(plugin.WriteDependencyLine(second));
  EXPECT_EQ(Report(), Utf16File(L"\r\ncaf\u00e9 \U0001F600\r\n\r\n"));

  g_strInstallPath = L"C:\\Missing";
  std::wstring lost = L"x";
  EXPECT_FALSE(plugin.WriteDependencyLine(lost));
}

TEST_F(DependenciesTest, AReadWithDependencyKeysMirrorsThemAndChecksThem) {
  LoadResources();
  AddLanguage(L"P.READ", L"MRI2924", "Version=1\r\n");
  auto plugin = MakePlugin(L"P.READ", "[Plugin Info]\r\nVersion=1\r\n[Dependencies]\r\n"
                                      "Halden_Stratos=1,3\r\nHalden_Vantix_Lumen=\r\n");
  InstallPart(L"Halden Stratos");
  plugin->ReadSetupIni();
  EXPECT_TRUE(plugin->IsBlocked());
  EXPECT_FALSE(plugin->HasDependencies());
  EXPECT_TRUE(plugin->HasDependencyUnmet());
  EXPECT_EQ(plugin->GetStratosDeps(), L"1,3");
  EXPECT_NE(Catalogue().find("Halden_Stratos=1,3\r\n"), std::string::npos);
  EXPECT_EQ(Catalogue().find("Halden_Vantix_Lumen"), std::string::npos);
  EXPECT_EQ(Report(), ReportOf(Block(L"P.READ", {Res(4074)})));
}

} // namespace
} // namespace plugin_test
