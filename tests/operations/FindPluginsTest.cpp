// The source scan: where it looks for the two trees of a drive or UNC source, in which order it
// takes plug-ins, which directories it refuses, and the log lines that record all of that.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "OperationsFixture.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/FaultPlatform.h"
#include "plugin/zelPlugin.h"

namespace operations_test {
namespace {

using Found = std::vector<std::pair<std::string, std::string>>; // identifier, source directory
using Lines = std::vector<std::string>;

// Fixed lines of the scan's log: kFirst precedes the first product location's pattern, kNext
// precedes each fallback pattern, and kFound is written once a product location has been walked,
// before the plug-in directories it found.
const std::string kFirst = "Checking in the following location first for plugins ";
const std::string kNext = "Checking in: ";
const std::string kFound = "Plugins found in source directory: ";

class FindPluginsTest : public OperationsTest {
protected:
  // Runs the scan alone on `source`: the wizard is made in a mode that does no work of its own,
  // and the log is cleared before the scan.
  bool Scan(const std::wstring& source) {
    g_strSrcDir = source;
    CzelPluginInstallWizard wizard(MODE_DEPENDENCIES, nullptr);
    ClearLog();
    const bool result = wizard.FindPlugins();
    // Cleared on each call, since one test calls Scan repeatedly in a loop and found_ must hold
    // only that scan's plug-ins.
    found_.clear();
    // Pairs are taken in collection order and converted to UTF-8 so they compare directly with the
    // Found literals.
    for (int i = 0; i < wizard.GetPluginCount(); ++i) {
      found_.emplace_back(zel::text::ToUtf8(wizard.GetPlugin(i)->GetId()),
                          zel::text::ToUtf8(wizard.GetPlugin(i)->GetSourceDir()));
    }
    return result;
  }

  // Identifier and source directory of each plug-in the last Scan collected, in collection order.
  Found found_;
};

// A drive source is reduced to its drive: D:\images\rel7 is searched as D:\VUDEDUR\..., so
// INSIDE.SOURCE under the source folder is not found.
TEST_F(FindPluginsTest, DriveSourceSearchesItsDriveAndTakesProductThenUserData) {
  ZEL_WINE_DEFECT("FindFirstFileW answers 123 for a file as the directory part of a pattern; Windows 267");
  const std::wstring prod = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
  const std::wstring user = L"D:\\VUDEDUR\\UserData\\TarnPlugin\\";
  PublishUsable(prod + L"ZED.TOOL");
  PublishUsable(prod + L"ABC");
  PublishUsable(prod + L"norvik.counsel");    // never from the product-data tree, any case
  PublishUsable(prod + L"NORVIK.FIELDWATCH"); // likewise
  // A directory without SETUP.INI and an entry that is a file are both passed over without a log
  // line.
  WriteBytes(prod + L"NOSETUP\\readme.txt", "no descriptor here");
  WriteBytes(prod + L"LOOSE.FILE", "an entry that is a file");
  PublishUsable(user + L"ABC"); // the same name in both trees: two entries
  // norvik.counsel is accepted from the user-data tree; the refusal applies only to the product
  // tree.
  PublishUsable(user + L"norvik.counsel");
  PublishUsable(L"D:\\images\\rel7\\VUDEDUR\\ProdData\\TarnPlugin\\INSIDE.SOURCE");
  // A catalogue left by an earlier run; the last check shows the scan deletes it.
  WriteBytes(kInstallPath + L"\\Plugin.ini", "[OLD]\r\nSize=1\r\n");

  EXPECT_TRUE(Scan(L"D:\\images\\rel7"));

  Found expected;
  Lines log = {kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kFound};
  // All product-tree plug-ins come first, then the user-data ones, each tree in the order
  // InSearchOrder gives for its pattern rather than by name; ABC appears once per tree.
  for (const auto& [tree, names] : {std::pair{prod, std::vector<std::wstring>{L"ABC", L"ZED.TOOL"}},
                                    std::pair{user, std::vector<std::wstring>{L"ABC", L"norvik.counsel"}}}) {
    for (const std::wstring& name : InSearchOrder(tree + L"*", names)) {
      expected.emplace_back(zel::text::ToUtf8(name), zel::text::ToUtf8(tree + name));
      log.push_back(zel::text::ToUtf8(tree + name));
    }
  }
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(found_, expected);
  // The user-data tree writes no pattern line of its own; only its plug-in directories follow the
  // product ones.
  EXPECT_EQ(LogMessages(), log);
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini")) << "the old catalogue is deleted";
}

// The first location answers path not found, so D:\ProdData\TarnPlugin is tried next; the
// user-data tree likewise falls back to D:\UserData\TarnPlugin, without logging that pattern.
TEST_F(FindPluginsTest, SecondLocationsServeWhenTheFirstArePathNotFound) {
  PublishUsable(L"D:\\ProdData\\TarnPlugin\\ABC");
  PublishUsable(L"D:\\UserData\\TarnPlugin\\XYZ");

  EXPECT_TRUE(Scan(L"D:\\"));

  EXPECT_EQ(found_,
            (Found{{"ABC", "D:\\ProdData\\TarnPlugin\\ABC"}, {"XYZ", "D:\\UserData\\TarnPlugin\\XYZ"}}));
  EXPECT_EQ(LogMessages(),
            (Lines{kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kNext, "D:\\ProdData\\TarnPlugin\\*",
                   kFound, "D:\\ProdData\\TarnPlugin\\ABC", "D:\\UserData\\TarnPlugin\\XYZ"}));
}

// A bare server name serves as the base: VUDEDUR is taken as a share of SYSTEM1, and both trees
// are found beneath it.
TEST_F(FindPluginsTest, UncServerAsAWholeIsTheBaseOfItsShares) {
  PublishUsable(L"\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\ABC");
  PublishUsable(L"\\\\SYSTEM1\\VUDEDUR\\UserData\\TarnPlugin\\XYZ");

  EXPECT_TRUE(Scan(L"\\\\SYSTEM1"));

  EXPECT_EQ(found_, (Found{{"ABC", "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\ABC"},
                           {"XYZ", "\\\\SYSTEM1\\VUDEDUR\\UserData\\TarnPlugin\\XYZ"}}));
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\*", kFound,
                                  "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\ABC",
                                  "\\\\SYSTEM1\\VUDEDUR\\UserData\\TarnPlugin\\XYZ"}));
}

TEST_F(FindPluginsTest, UncServerFallsThroughToTheThirdLocationWhateverFailedTheSecond) {
  // The share VUDEDUR exists without ProdData (3), the share ProdData does not exist at all (not
  // 3), and the share TarnPlugin holds the plug-ins.
  fs::create_directories(Host(L"\\\\SYSTEM1\\VUDEDUR"));
  PublishUsable(L"\\\\SYSTEM1\\TarnPlugin\\ABC");

  // The second location fails with a different code from the first, and the scan still moves on to
  // the third.
  EXPECT_TRUE(Scan(L"\\\\SYSTEM1"));

  EXPECT_EQ(found_, (Found{{"ABC", "\\\\SYSTEM1\\TarnPlugin\\ABC"}}));
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\*", kNext,
                                  "\\\\SYSTEM1\\ProdData\\TarnPlugin\\*", kNext, "\\\\SYSTEM1\\TarnPlugin\\*",
                                  kFound, "\\\\SYSTEM1\\TarnPlugin\\ABC"}));
}

// For a UNC source with a path, the first and second locations are appended to the source as
// given. The third upper-cases it and cuts it before the client directory: \\sys1\root\Vantix\win
// becomes \\SYS1\ROOT\VANTIX\WIN, is cut to \\SYS1\ROOT, then gains \TarnPlugin.
TEST_F(FindPluginsTest, ThirdLocationIsCutAtTheClientDirectoryAfterUpperCasing) {
  fs::create_directories(Host(L"\\\\sys1\\root\\Vantix\\win"));
  PublishUsable(L"\\\\sys1\\root\\TarnPlugin\\ABC");

  EXPECT_TRUE(Scan(L"\\\\sys1\\root\\Vantix\\win"));

  // Candidate A (\\sys1\root\Vantix\win\ProdData\TarnPlugin\ABC) has no SETUP.INI: B is taken.
  EXPECT_EQ(found_, (Found{{"ABC", "\\\\SYS1\\ROOT\\TarnPlugin\\ABC"}}));
  EXPECT_EQ(LogMessages(),
            (Lines{kFirst, "\\\\sys1\\root\\Vantix\\win\\VUDEDUR\\ProdData\\TarnPlugin\\*", kNext,
                   "\\\\sys1\\root\\Vantix\\win\\ProdData\\TarnPlugin\\*", kNext,
                   "\\\\SYS1\\ROOT\\TarnPlugin\\*", kFound, "\\\\SYS1\\ROOT\\TarnPlugin\\ABC"}));
}

TEST_F(FindPluginsTest, RebuiltDirectoryWinsOverTheLocationSearched) {
  // The second location exists but cannot be searched, so the third is walked; the plug-in's
  // descriptor under the second location still makes that directory the plug-in's.
  PublishUsable(L"\\\\sys1\\root\\Vantix\\win\\ProdData\\TarnPlugin\\ABC");
  PublishUsable(L"\\\\sys1\\root\\TarnPlugin\\ABC");
  PublishUsable(L"\\\\sys1\\root\\TarnPlugin\\XYZ");
  // The fault makes the search of the second location fail with access denied, not path not found,
  // yet the scan still moves on to the third location.
  pf::FaultPlatform faults(Base());
  faults.AddRule(
      {L"findFirst", L"\\\\sys1\\root\\Vantix\\win\\ProdData\\TarnPlugin\\*", 1, pf::err::kAccessDenied});
  pf::PlatformOverride use(faults);

  EXPECT_TRUE(Scan(L"\\\\sys1\\root\\Vantix\\win"));

  Found expected;
  // ABC has a SETUP.INI under the second location, so that directory, in the source's own case,
  // becomes its source. XYZ has none there and keeps the upper-cased third-location path.
  for (const std::wstring& name : InSearchOrder(L"\\\\sys1\\root\\TarnPlugin\\*", {L"ABC", L"XYZ"})) {
    expected.emplace_back(zel::text::ToUtf8(name),
                          name == L"ABC" ? "\\\\sys1\\root\\Vantix\\win\\ProdData\\TarnPlugin\\ABC"
                                         : "\\\\SYS1\\ROOT\\TarnPlugin\\XYZ");
  }
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(found_, expected);
}

// Access denied on the first product location ends the product phase at once: no fallback and no
// kFound line, so DEF and GHI are never reached. The user-data tree is still walked.
TEST_F(FindPluginsTest, FirstLocationFailingOtherThanPathNotFoundEndsThePhase) {
  PublishUsable(L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\ABC");
  PublishUsable(L"D:\\ProdData\\TarnPlugin\\DEF");
  PublishUsable(L"D:\\TarnPlugin\\GHI");
  PublishUsable(L"D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ");
  pf::FaultPlatform faults(Base());
  faults.AddRule({L"findFirst", L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", 1, pf::err::kAccessDenied});
  pf::PlatformOverride use(faults);

  EXPECT_TRUE(Scan(L"D:\\"));

  EXPECT_EQ(found_, (Found{{"XYZ", "D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ"}}));
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*",
                                  "D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ"}));
}

// A user-data failure other than path not found has no fallback either, so UVW under D:\UserData
// is not found; a source without a trailing backslash still names drive D.
TEST_F(FindPluginsTest, UserDataFailingOtherThanPathNotFoundHasNoSecondLocation) {
  PublishUsable(L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\ABC");
  PublishUsable(L"D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ");
  PublishUsable(L"D:\\UserData\\TarnPlugin\\UVW");
  pf::FaultPlatform faults(Base());
  faults.AddRule({L"findFirst", L"D:\\VUDEDUR\\UserData\\TarnPlugin\\*", 1, pf::err::kAccessDenied});
  pf::PlatformOverride use(faults);

  EXPECT_TRUE(Scan(L"D:"));

  EXPECT_EQ(found_, (Found{{"ABC", "D:\\VUDEDUR\\ProdData\\TarnPlugin\\ABC"}}));
}

// An existing but empty first location counts as walked: kFound is logged and no fallback is
// tried, so NOT.REACHED stays unseen.
TEST_F(FindPluginsTest, EmptyFirstLocationIsWalkedAndUserDataStillRuns) {
  fs::create_directories(Host(L"D:\\VUDEDUR\\ProdData\\TarnPlugin"));
  PublishUsable(L"D:\\ProdData\\TarnPlugin\\NOT.REACHED");
  PublishUsable(L"D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ");

  EXPECT_TRUE(Scan(L"D:\\images"));

  EXPECT_EQ(found_, (Found{{"XYZ", "D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ"}}));
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kFound,
                                  "D:\\VUDEDUR\\UserData\\TarnPlugin\\XYZ"}));
}

// With no tree on the drive, all three product locations are logged, the user-data tree adds
// nothing, and Scan returns false.
TEST_F(FindPluginsTest, NeitherTreeFindsNothingAfterTheThreeProductLocations) {
  WriteBytes(L"D:\\images\\readme.txt", "no trees on this drive");

  EXPECT_FALSE(Scan(L"D:\\images"));

  EXPECT_TRUE(found_.empty());
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kNext,
                                  "D:\\ProdData\\TarnPlugin\\*", kNext, "D:\\TarnPlugin\\*"}));
}

// Both locations are walked, so kFound is logged, but with no SETUP.INI no directory becomes a
// plug-in and Scan returns false.
TEST_F(FindPluginsTest, DirectoriesWithoutDescriptorFindNothing) {
  WriteBytes(L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\EMPTY\\readme.txt", "x");
  WriteBytes(L"D:\\VUDEDUR\\UserData\\TarnPlugin\\ALSO.EMPTY\\readme.txt", "x");

  EXPECT_FALSE(Scan(L"D:\\"));
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kFound}));
}

TEST_F(FindPluginsTest, NamesThatAreNotOnePlainNameAreRefused) {
  ZEL_NEEDS_EMULATED_MACHINE("its volume holds names that Windows cannot make (a trailing dot, a backslash)");
  // Names the host allows but Windows would read as something else: a trailing dot (another
  // directory) and separators that climb out of the tree, towards a descriptor planted there.
  const std::wstring prod = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
  PublishUsable(prod + L"ABC");
  PublishUsable(prod + L"TRAIL.");
  // Makes on the host a single directory whose name holds backslashes and parent steps; read as a
  // Windows path, it would lead to D:\VUDEDUR\Outside.
  WriteHostFile(Host(L"D:\\VUDEDUR\\ProdData\\TarnPlugin") / "..\\..\\Outside" / "readme.txt", "x");
  // The descriptor placed there would be picked up if that name were followed as a path.
  PublishUsable(L"D:\\VUDEDUR\\Outside");

  EXPECT_TRUE(Scan(L"D:\\"));

  EXPECT_EQ(found_, (Found{{"ABC", "D:\\VUDEDUR\\ProdData\\TarnPlugin\\ABC"}}));
  const Lines log = LogMessages();
  const auto logged = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  };
  EXPECT_TRUE(logged("Plugin directory TRAIL. is not a plain directory name and is skipped"));
  EXPECT_TRUE(logged("Plugin directory ..\\..\\Outside is not a plain directory name and is skipped"));
}

// A plug-in directory the scan cannot look into is missing from the offer: the log says which and
// why. A missing SETUP.INI, or an entry that is a file, passes over silently as before.
TEST_F(FindPluginsTest, APluginDirectoryThatCannotBeSearchedIsLoggedWithItsCode) {
  // A fault on the search for a plug-in's SETUP.INI, and whether the scan writes a line for it.
  // Access denied, general failure and sharing violation are logged; the other four pass silently.
  struct Case {
    pf::ErrorCode code;
    bool logged;
  };
  const Case cases[] = {
      {pf::err::kAccessDenied, true},  {pf::err::kGenFailure, true},    {pf::err::kSharingViolation, true},
      {pf::err::kFileNotFound, false}, {pf::err::kPathNotFound, false}, {pf::err::kDirectory, false},
      {pf::err::kBadNetName, false},
  };
  const std::wstring prod = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
  const std::wstring user = L"D:\\VUDEDUR\\UserData\\TarnPlugin\\";
  PublishUsable(prod + L"ABC");
  PublishUsable(prod + L"LOCKED");
  PublishUsable(user + L"LOCKED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    pf::FaultPlatform faults(Base());
    // The wildcard pattern matches LOCKED's SETUP.INI in both trees, so one rule makes both copies
    // fail.
    faults.AddRule({L"findFirst", L"D:\\VUDEDUR\\*\\LOCKED\\SETUP.INI", 0, c.code});
    pf::PlatformOverride use(faults);

    EXPECT_TRUE(Scan(L"D:\\"));

    EXPECT_EQ(found_, (Found{{"ABC", "D:\\VUDEDUR\\ProdData\\TarnPlugin\\ABC"}}));
    // The code follows "rc= " in the log as a decimal number.
    const std::string rc = std::to_string(c.code);
    Lines log = {kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kFound};
    // The product-tree line for LOCKED sits where LOCKED falls in that tree's search order, among
    // the found directories.
    for (const std::wstring& name : InSearchOrder(prod + L"*", {L"ABC", L"LOCKED"})) {
      if (name == L"ABC")
        log.push_back("D:\\VUDEDUR\\ProdData\\TarnPlugin\\ABC");
      else if (c.logged)
        log.push_back("Plugin directory D:\\VUDEDUR\\ProdData\\TarnPlugin\\LOCKED cannot be "
                      "searched for SETUP.INI, rc= " +
                      rc);
    }
    // The user-data tree holds only LOCKED, so its line comes after all the product-tree lines.
    if (c.logged)
      log.push_back("Plugin directory D:\\VUDEDUR\\UserData\\TarnPlugin\\LOCKED cannot be "
                    "searched for SETUP.INI, rc= " +
                    rc);
    EXPECT_EQ(LogMessages(), log);
  }
}

// A name with a line break is refused like any other that is not one plain name, and the line
// that says so stays one line.
TEST_F(FindPluginsTest, ANameWithALineBreakCannotForgeALogLine) {
  ZEL_NEEDS_EMULATED_MACHINE("its volume holds names that Windows cannot make (a line break)");
  // The directory name holds a carriage return and line feed, followed by text shaped like another
  // log entry.
  WriteHostFile(Host(L"D:\\VUDEDUR\\ProdData\\TarnPlugin") / "EVIL\r\nZELINPLG: Installed ACME.TOOL" /
                    "SETUP.INI",
                UsableSetup("EVIL"));

  // The only plug-in is refused, so Scan returns false.
  EXPECT_FALSE(Scan(L"D:\\"));

  // The CR and LF appear in the log as the four characters \r\n, so the refusal stays one line.
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "D:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kFound,
                                  "Plugin directory EVIL\\r\\nZELINPLG: Installed ACME.TOOL is not a "
                                  "plain directory name and is skipped"}));
}

// An unknown server fails the first location with a code other than path not found, so neither
// phase tries a fallback and only the first pattern is logged.
TEST_F(FindPluginsTest, UnknownServerEndsBothPhasesAtTheirFirstLocation) {
  ZEL_NEEDS_EMULATED_MACHINE(
      "an unknown server answers 53 on the emulated network; the test machine's shares are directories");
  EXPECT_FALSE(Scan(L"\\\\NOSUCH"));
  EXPECT_EQ(LogMessages(), (Lines{kFirst, "\\\\NOSUCH\\VUDEDUR\\ProdData\\TarnPlugin\\*"}));
}

// Add returns the new element's index and accepts a second plug-in with the same identifier; GetAt
// throws std::invalid_argument for any index outside 0 to size minus one.
TEST(PluginCollectionTest, AppendsInOrderAndRefusesIndicesOutsideIt) {
  PluginCollection plugins;
  EXPECT_EQ(plugins.Add(std::make_unique<zelPlugin>(L"A", L"D:\\A")), 0);
  EXPECT_EQ(plugins.Add(std::make_unique<zelPlugin>(L"A", L"E:\\A")), 1);
  EXPECT_EQ(plugins.GetSize(), 2);
  EXPECT_EQ(plugins.GetAt(1)->GetSourceDir(), L"E:\\A");
  EXPECT_THROW(plugins.GetAt(2), std::invalid_argument);
  EXPECT_THROW(plugins.GetAt(-1), std::invalid_argument);
}

} // namespace
} // namespace operations_test
