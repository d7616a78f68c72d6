// The silent run: the list ZELSILENTPLG.INI drives installs and uninstalls without a window, each
// line on its own, and the log says what happened to every line.
#include <algorithm>
#include <string>
#include <vector>

#include "OperationsFixture.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/FaultPlatform.h"
#include "plugin/zelPlugin.h"

namespace operations_test {
namespace {

using Lines = std::vector<std::string>;

const std::wstring kList = L"C:\\cfg";
const std::wstring kProd = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
const std::wstring kProdSecond = L"D:\\ProdData\\TarnPlugin\\";
const std::wstring kUser = L"D:\\VUDEDUR\\UserData\\TarnPlugin\\";
const std::wstring kUserSecond = L"D:\\UserData\\TarnPlugin\\";
const std::wstring kPluginRoot = kComponentsKey + L"\\Halden Stratos\\Plugins";
const std::string kNothing = "No plugins found on C:\\cfg to install/uninstall";

class SilentInstallTest : public OperationsTest {
protected:
  // Writes the list with `lines` (CR LF after each) below [Plugins] and runs the silent mode.
  CzelPluginInstallWizard* Run(const std::string& lines, const std::wstring& source = L"D:\\") {
    // The section header is written here, so callers pass only the key=value lines; an empty
    // `lines` still leaves a list file, holding nothing but the section.
    WriteBytes(kList + L"\\ZELSILENTPLG.INI", "[Plugins]\r\n" + lines);
    // The globals are set before construction because the wizard does the whole silent run inside
    // its constructor; the tests read the log straight after this call.
    g_strSilentIni = kList;
    g_strSrcDir = source;
    wizard_ = std::make_unique<CzelPluginInstallWizard>(MODE_SILENT, nullptr);
    return wizard_.get();
  }
  // The log lines the silent run writes itself (the reads and installs write many more).
  Lines SilentLog() const {
    // Each head is matched only at the start of a line (rfind at position 0), so other messages
    // that merely contain these words stay out of the result.
    static const char* const kHeads[] = {
        "Plugins to uninstall", "Incorrect value",  "Plugin identifier", "Plug-in ",
        "Not enough space",     "No plugins found", "The free space",    "Plugin directory"};
    Lines out;
    for (const std::string& line : LogMessages()) {
      const bool ours = std::any_of(std::begin(kHeads), std::end(kHeads),
                                    [&](const char* head) { return line.rfind(head, 0) == 0; });
      // The not-found message starts with "Plugin <id>", which matches no head, so it is picked
      // out by its middle instead.
      const bool notFound = line.find(" not found in not in the Source Directory") != std::string::npos;
      if (ours || notFound) out.push_back(line);
    }
    return out;
  }
  bool Installed(const std::wstring& id) {
    zelPlugin plugin(id, L"uninstall");
    return plugin.IsInstalled();
  }
  // The SETUP.INI the install copied into the plug-in's directory ("" when there is none).
  std::string InstalledSetup(const std::wstring& id) const {
    // The copy kept under the install path is what the tests read, to learn which source copy was
    // installed.
    const std::wstring path = kInstallPath + L"\\Plugins\\" + id + L"\\SETUP.INI";
    return Exists(path) ? ReadBytes(path) : std::string();
  }
  // A usable plug-in whose SETUP.INI says which copy it is ("Description=<where>").
  void PublishCopy(const std::wstring& base, const std::string& id, const std::string& where) {
    // The Description line is the marker that the tree-order tests look for in the installed
    // SETUP.INI.
    Publish(base + zel::text::FromUtf8(id), UsableSetup(id, "Description=" + where + "\r\n"));
  }
  std::uint32_t RequiredSpace(const std::wstring& directory, const std::wstring& id) {
    // ReadSetupIni has to run before GetRequiredSpace, so the figure comes from the published
    // SETUP.INI.
    zelPlugin plugin(id, directory);
    plugin.ReadSetupIni();
    return plugin.GetRequiredSpace();
  }

  // Holds the last run's wizard until the next Run replaces it or the test ends.
  std::unique_ptr<CzelPluginInstallWizard> wizard_;
};

struct LineCase {
  const char* name;
  std::string lines;
  // The silent log lines expected, compared whole and in order.
  Lines log;
  // Which of ONE and TWO should be installed afterwards; every id not listed here is expected to
  // be absent.
  std::vector<std::wstring> installed;
};

// A line without '=' yields an empty identifier, hence the two spaces in "Plugin identifier  in";
// "=YES" has '=' but no name and is reported as an incorrect value instead. Identifiers compare
// without case, so "one=yes" after "ONE=YES" adds no second log line.
const LineCase kLineCases[] = {
    {"YesIgnoresCase",
     "ONE=yes\r\nTWO=YES\r\n",
     {"Plug-in ONE was installed successfully", "Plug-in TWO was installed successfully"},
     {L"ONE", L"TWO"}},
    {"YIsNeitherYesNorNo", "ONE=Y\r\n", {"Incorrect value in ZELSILENTPLG.INI in this line ONE=Y"}, {}},
    {"EmptyValue", "ONE=\r\n", {"Incorrect value in ZELSILENTPLG.INI in this line ONE="}, {}},
    {"NoIdentifier", "=YES\r\n", {"Incorrect value in ZELSILENTPLG.INI in this line =YES"}, {}},
    {"LineWithoutEquals",
     "YES\r\n",
     {"Plugin identifier  in ZELSILENTPLG.INI is not a plain plug-in name; the line is ignored"},
     {}},
    {"NotFound",
     "MISSING=YES\r\nONE=YES\r\n",
     {"Plugin MISSING not found in not in the Source Directory", "Plug-in ONE was installed successfully"},
     {L"ONE"}},
    {"NoForAPluginNotInstalled", "XYZ=NO\r\n", {"Plugins to uninstall XYZ"}, {}},
    {"SameLineTwice", "ONE=YES\r\none=yes\r\n", {"Plug-in ONE was installed successfully"}, {L"ONE"}},
    {"IdentifierLeadingOut",
     "..\\TarnPlugin\\ONE=YES\r\n..=NO\r\n",
     {"Plugin identifier ..\\TarnPlugin\\ONE in ZELSILENTPLG.INI is not a plain plug-in name; the line is "
      "ignored",
      "Plugin identifier .. in ZELSILENTPLG.INI is not a plain plug-in name; the line is ignored"},
     {}},
    {"IdentifierWithWildcard",
     "O*=YES\r\n",
     {"Plugin identifier O* in ZELSILENTPLG.INI is not a plain plug-in name; the line is ignored"},
     {}},
};

class SilentLineTest : public SilentInstallTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SilentLineTest, EachLineIsHandledAndLogged) {
  const LineCase& c = GetParam();
  // Both plug-ins are published in every case, so only the list decides what gets installed.
  PublishUsable(kProd + L"ONE");
  PublishUsable(kProd + L"TWO");

  CzelPluginInstallWizard* wizard = Run(c.lines);

  EXPECT_EQ(SilentLog(), c.log) << LogText();
  for (const wchar_t* id : {L"ONE", L"TWO"}) {
    const bool expected = std::find(c.installed.begin(), c.installed.end(), id) != c.installed.end();
    EXPECT_EQ(Installed(id), expected) << zel::text::ToUtf8(id);
  }
  // A silent run builds no wizard pages.
  EXPECT_TRUE(wizard->GetPages().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, SilentLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SilentInstallTest, AListThatNamesNothingIsReportedByTheDriver) {
  // An empty list and a list holding only a comment both count as naming nothing.
  for (const char* lines : {"", "; only a comment\r\n"}) {
    SCOPED_TRACE(lines);
    ClearLog();
    Run(lines);
    EXPECT_EQ(SilentLog(), (Lines{kNothing})) << LogText();
  }
  ClearLog();
  // A list directory that does not exist gives the same line, naming that directory.
  g_strSilentIni = L"C:\\nowhere";
  CzelPluginInstallWizard missing(MODE_SILENT, nullptr);
  EXPECT_EQ(SilentLog(), (Lines{"No plugins found on C:\\nowhere to install/uninstall"}));

  // Without a list the run does nothing at all (start-up has already said why).
  ClearLog();
  // With an empty list path the run logs nothing and builds no pages.
  g_strSilentIni.clear();
  CzelPluginInstallWizard none(MODE_SILENT, nullptr);
  EXPECT_TRUE(LogMessages().empty()) << LogText();
  EXPECT_TRUE(none.GetPages().empty());
}

TEST_F(SilentInstallTest, ProductDataWinsOverUserData) {
  PublishCopy(kProd, "BOTH", "product");
  PublishCopy(kUser, "BOTH", "user");
  // BOTH exists in both trees; the product copy's marker must be the one that ends up installed.
  Run("BOTH=YES\r\n");
  EXPECT_NE(InstalledSetup(L"BOTH").find("Description=product"), std::string::npos) << LogText();
}

TEST_F(SilentInstallTest, EachTreeIsSearchedInItsTwoPlaces) {
  // Only in user data while the product-data tree exists (that search answers "not found").
  PublishCopy(kUser, "USERONLY", "user first");
  // OTHER exists only in product data, so both trees are searched within one run.
  PublishCopy(kProd, "OTHER", "product first");
  Run("USERONLY=YES\r\nOTHER=YES\r\n");
  EXPECT_NE(InstalledSetup(L"USERONLY").find("Description=user first"), std::string::npos) << LogText();
  EXPECT_NE(InstalledSetup(L"OTHER").find("Description=product first"), std::string::npos) << LogText();
}

TEST_F(SilentInstallTest, SecondPlacesAreUsedWhenTheFirstPathIsMissing) {
  // Nothing is published under the VUDEDUR paths, so these copies are reached only through the
  // second place of each tree.
  PublishCopy(kProdSecond, "PSECOND", "product second");
  PublishCopy(kUserSecond, "USECOND", "user second");
  Run("PSECOND=YES\r\nUSECOND=YES\r\n");
  EXPECT_NE(InstalledSetup(L"PSECOND").find("Description=product second"), std::string::npos) << LogText();
  EXPECT_NE(InstalledSetup(L"USECOND").find("Description=user second"), std::string::npos) << LogText();
}

TEST_F(SilentInstallTest, AUncSourceFindsNothing) {
  PublishUsable(kProd + L"ONE");
  // A usable copy sits under the UNC source, yet only the not-found line is expected. The copy on
  // D: is not reached either, because the source is the UNC path.
  WriteBytes(L"\\\\SYSTEM1\\root\\VUDEDUR\\ProdData\\TarnPlugin\\ONE\\SETUP.INI", UsableSetup("ONE"));
  Run("ONE=YES\r\n", L"\\\\SYSTEM1\\root");
  EXPECT_EQ(SilentLog(), (Lines{"Plugin ONE not found in not in the Source Directory"})) << LogText();
  EXPECT_FALSE(Installed(L"ONE"));
}

TEST_F(SilentInstallTest, AUserDataTreeThatCannotBeSearchedIsLogged) {
  PublishUsable(kUser + L"ONE");
  zel::platform::FaultPlatform faults(Base());
  // findFirst on that directory fails with code 5. The run logs the code and then reports the
  // plug-in as not found, instead of installing it.
  faults.AddRule({L"findFirst", L"D:\\VUDEDUR\\UserData\\TarnPlugin\\ONE", 0, 5});
  zel::platform::PlatformOverride use(faults);
  Run("ONE=YES\r\n");
  EXPECT_EQ(SilentLog(),
            (Lines{"Plugin directory D:\\VUDEDUR\\UserData\\TarnPlugin\\ONE cannot be searched, rc= 5",
                   "Plugin ONE not found in not in the Source Directory"}))
      << LogText();
  EXPECT_FALSE(Installed(L"ONE"));
}

TEST_F(SilentInstallTest, AnInstalledPluginIsNeitherReadNorInstalledAgain) {
  PublishUsable(kProd + L"ONE");
  Run("ONE=YES\r\n");
  ASSERT_TRUE(Installed(L"ONE"));
  ClearLog();
  // The first wizard is destroyed before the second is built. The list and globals from the first
  // run are kept, so the same "ONE=YES" is read again.
  wizard_.reset();
  CzelPluginInstallWizard again(MODE_SILENT, nullptr);
  EXPECT_TRUE(SilentLog().empty()) << LogText();
  // SETUPTMP.INI missing from the full log shows that the source SETUP.INI was not read again.
  EXPECT_EQ(LogText().find("SETUPTMP.INI"), std::string::npos) << LogText();
}

TEST_F(SilentInstallTest, ABlockedPluginPointsAtTheDependencyReport) {
  // The LumenMinRelease requirement blocks the install, and the log points at dependency.txt under
  // C:\Vantix.
  Publish(kProd + L"TOO.NEW", UsableSetup("TOO.NEW", "LumenMinRelease=V7R2M0\r\n"));
  Run("TOO.NEW=YES\r\n");
  EXPECT_EQ(SilentLog(), (Lines{"Plug-in TOO.NEW cannot be installed because it has dependencies, check "
                                "dependency.txt file in C:\\Vantix"}))
      << LogText();
  EXPECT_FALSE(Installed(L"TOO.NEW"));
}

// A registry another program holds is what the log blames, with its error: not a dependency.
TEST_F(SilentInstallTest, ARegistryThatCannotBeReadKeepsAPluginOutAsWhatItIs) {
  Publish(kProd + L"NEEDS", UsableSetup("NEEDS", "[Dependencies]\r\nHalden_Stratos=1\r\n"));
  zel::platform::FaultPlatform faults(Base());
  // Enumerating the components key fails with kBusy. The log line must name the registry read and
  // carry the returned code, not blame a dependency.
  faults.AddRule({L"regEnumKey", L"HKLM\\" + kComponentsKey, 0, zel::platform::err::kBusy});
  zel::platform::PlatformOverride use(faults);
  Run("NEEDS=YES\r\n");
  EXPECT_EQ(SilentLog(),
            (Lines{"Plug-in NEEDS cannot be installed now: the registry could not be read to check "
                   "its dependencies, rc= 170"}))
      << LogText();
  EXPECT_FALSE(Installed(L"NEEDS"));
}

TEST_F(SilentInstallTest, TheBudgetIsSharedByTheWholeListEvenAfterAFailedInstall) {
  for (const char* id : {"FIRST", "SECOND"}) {
    Publish(kProd + zel::text::FromUtf8(id), UsableSetup(id, "Size=100000\r\n"));
  }
  Publish(kUser + L"UFIRST", UsableSetup("UFIRST", "Size=100000\r\n"));
  const std::uint32_t first = RequiredSpace(kProd + L"FIRST", L"FIRST");
  const std::uint32_t second = RequiredSpace(kProd + L"SECOND", L"SECOND");
  // The required space exceeds the declared Size. Equal figures let the budget arithmetic below
  // use one value.
  ASSERT_GT(first, 100000u);
  ASSERT_EQ(first, second);
  ClearLog();

  zel::platform::FaultPlatform faults(Base());
  // With S = first = second, the free space is 2S-1: enough for one plug-in but not both. Widening
  // to 64 bits keeps the sum from wrapping.
  faults.SetFreeSpace(std::uint64_t{first} + second - 1);
  // The first install cannot make its directory: it fails, and still takes its share.
  faults.AddRule({L"createDirectory", L"C:\\Vantix\\Plugins\\FIRST", 0, 5});
  zel::platform::PlatformOverride use(faults);
  Run("FIRST=YES\r\nSECOND=YES\r\n");
  EXPECT_EQ(SilentLog(), (Lines{"Plug-in FIRST was not installed successfully check previous errors",
                                "Not enough space to install plug-in SECOND"}))
      << LogText();

  // A failed install from the user-data tree says so in its own words.
  ClearLog();
  // With 4S free, SECOND fits even after UFIRST's share. The FIRST rule is still active but names
  // a plug-in this list does not contain.
  faults.SetFreeSpace(std::uint64_t{first} * 4);
  faults.AddRule({L"createDirectory", L"C:\\Vantix\\Plugins\\UFIRST", 0, 5});
  Run("UFIRST=YES\r\nSECOND=YES\r\n");
  EXPECT_EQ(SilentLog(), (Lines{"Plug-in UFIRST was not installed check previous errors",
                                "Plug-in SECOND was installed successfully"}))
      << LogText();
}

TEST_F(SilentInstallTest, WithoutAFreeSpaceFigureNothingIsInstalled) {
  Publish(kProd + L"ONE", UsableSetup("ONE", "Size=1000\r\n"));
  zel::platform::FaultPlatform faults(Base());
  // The free-space query fails for every path with code 21. Every YES line is then refused for
  // space, while NO lines are still carried out.
  faults.AddRule({L"getDiskFreeSpace", L"*", 0, 21});
  zel::platform::PlatformOverride use(faults);
  Run("ONE=YES\r\nTWO=NO\r\n");
  EXPECT_EQ(SilentLog(),
            (Lines{"The free space on C:\\Vantix cannot be determined, rc= 21; no plug-in is installed",
                   "Not enough space to install plug-in ONE", "Plugins to uninstall TWO"}))
      << LogText();
}

TEST_F(SilentInstallTest, AListLongerThanTheFirstBufferIsReadToItsLastLine) {
  std::string lines;
  Lines expected;
  // Ids 100 to 159 keep each line at 21 bytes, 1260 in all before LAST, so LAST must be reached
  // past a 1024-byte first read.
  for (int i = 0; i < 60; ++i) {
    const std::string id = "VENDOR.PLUGIN" + std::to_string(100 + i);
    lines += id + "=NO\r\n";
    expected.push_back("Plugins to uninstall " + id);
  }
  PublishUsable(kProd + L"LAST");
  lines += "LAST=YES\r\n";
  expected.push_back("Plug-in LAST was installed successfully");
  // Guards that the list really is longer than the first buffer.
  ASSERT_GT(lines.size(), 1024u);
  Run(lines);
  EXPECT_EQ(SilentLog(), expected) << LogText();
  EXPECT_TRUE(Installed(L"LAST"));
}

TEST_F(SilentInstallTest, ALineLongerThanTheLineBufferIsRefusedWhole) {
  // A 300-character identifier makes the line too long for the line buffer. The whole line is
  // reported as an incorrect value, not cut short and used.
  const std::string id(300, 'A');
  Run(id + "=NO\r\n");
  EXPECT_EQ(SilentLog(), (Lines{"Incorrect value in ZELSILENTPLG.INI in this line " + id + "=NO"}))
      << LogText();
}

TEST_F(SilentInstallTest, NoUninstallsWhatYesInstalled) {
  PublishUsable(kProd + L"ONE");
  Run("ONE=YES\r\n");
  ASSERT_TRUE(Installed(L"ONE"));
  ASSERT_TRUE(Exists(kInstallPath + L"\\Plugins\\ONE\\SETUP.INI"));
  // Another run, without a catalogue: the uninstall works from what the install kept.
  std::filesystem::remove(Host(kInstallPath + L"\\Plugin.ini"));
  ClearLog();
  wizard_.reset();
  Run("ONE=no\r\n");
  EXPECT_EQ(SilentLog(), (Lines{"Plugins to uninstall ONE"})) << LogText();
  EXPECT_FALSE(Installed(L"ONE"));
  // The uninstall removes the plug-in's whole directory, not only its registration.
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugins\\ONE"));
}

} // namespace
} // namespace operations_test
