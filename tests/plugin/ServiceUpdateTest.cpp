// The service update of an installed plug-in laid down by hand (record, files, applied registry
// file) on a machine whose REGEDIT.EXE is the project's regedit: the files and keys it leaves, the
// record's fix level, the use counts of shared files and the install log, for a full update and for
// every way it stops early.
#include <filesystem>
#include <optional>

#include "platform/FaultPlatform.h"
#include "plugin/SharedFiles.h"
#include "support/CinReg.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

const std::wstring kId = L"VENDOR.TOOL";
const std::wstring kSource = L"C:\\Src\\VENDOR.TOOL";
const std::wstring kPluginDir = kInstallPath + L"\\Plugins\\VENDOR.TOOL";
const std::wstring kSystemDir = L"C:\\Windows\\System32";
const std::wstring kSharedDir = kInstallPath + L"\\Shared";
const std::wstring kRegFile = kPluginDir + L"\\tool.reg";
const std::wstring kToolKey = L"Software\\Vendor\\Tool";

// The registry file the installed fix level 1 laid down and imported.
const std::string kOldRegFile = "REGEDIT4\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n"
                                "\"Level\"=\"1\"\r\n"
                                "\"Old\"=\"yes\"\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool\\Legacy]\r\n"
                                "\"L\"=\"1\"\r\n";
// The one fix level 3 brings: a value gone, a key gone, a key new, a macro filled in.
const std::string kNewRegFile = "REGEDIT4\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n"
                                "\"Level\"=\"3\"\r\n"
                                "\"Dir\"=\"%VANTIX%\\tool\"\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool\\Fix3]\r\n"
                                "\"F\"=\"3\"\r\n";

const std::string kFullSetup = "[Plugin Info]\r\nName=Tool\r\nVersion=2\r\n"
                               "[Service]\r\nFixLevel=3\r\n"
                               "[Service Base Files]\r\n1=tool.dll\r\n2=tool.jar\r\n"
                               "[Service System Files]\r\n1=vtsys.dll\r\n"
                               "[Service Shared Files]\r\n1=vtshare.dll\r\n"
                               "[Service Core Files]\r\n1=vtcore.dll\r\n"
                               "[Service Registry Files]\r\n1=tool.reg\r\n";

class ServiceUpdateTest : public PluginTest {
protected:
  void SetUp() override {
    PluginTest::SetUp();
    InstallRegedit();
    fs::create_directories(Host(kSharedDir));
  }

  // Fix level `fixLevel` of VENDOR.TOOL as an install leaves it: its record, its files (old
  // content), its registry file imported, and the use count of the one system file it counted.
  void LayInstalledPlugin(std::uint32_t fixLevel) {
    {
      CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, kId);
      ASSERT_EQ(record.GetStatus(), 0u);
      record.WriteDword(L"Installed", 1);
      record.WriteString(L"Name", L"Tool");
      record.WriteDword(L"CurrentVersion", 2);
      record.WriteDword(L"CurrentFixLevel", fixLevel);
      record.WriteString(L"InstallPath", kPluginDir);
      record.WriteString(L"InstallSource", kSource);
    }
    WriteBytes(kPluginDir + L"\\tool.dll", "old tool");
    WriteBytes(kSystemDir + L"\\vtsys.dll", "old sys");
    ASSERT_EQ(zel::plugin::AddSharedUse(kSystemDir + L"\\vtsys.dll"), 1u);
    WriteBytes(kPluginDir + L"\\" + zelPlugin::kKeptCatalogueName,
               "[VENDOR.TOOL]\r\nSystemFiles01=vtsys.dll\r\nRegistryFiles01=tool.reg\r\n");
    WriteBytes(kRegFile, kOldRegFile);
    zelPlugin installer(kId, kSource);
    installer.SetInstallPath(kPluginDir);
    ASSERT_TRUE(installer.ApplyRegistryFile(kRegFile, zelPlugin::RegistryFileUse::kInstall)) << LogText();
    ASSERT_EQ(Value(kToolKey, L"Old"), L"yes");
    fs::remove(Host(g_strLogFile));
  }
  // The source offering `setup`, with every file of kFullSetup in its new content.
  void LaySource(const std::string& setup) {
    WriteBytes(kSource + L"\\SETUP.INI", setup);
    for (const wchar_t* file : {L"tool.dll", L"tool.jar", L"vtsys.dll", L"vtshare.dll", L"vtcore.dll"})
      WriteBytes(kSource + L"\\" + file, "new " + Utf8(file));
    WriteBytes(kSource + L"\\tool.reg", kNewRegFile);
  }

  // Everything a case leaves behind: the plug-in's and the source's files, the catalogue, the log,
  // the record, the use counts and the keys of the registry files.
  void Reset() {
    for (const std::wstring& dir : {kPluginDir, kSource, kSharedDir}) fs::remove_all(Host(dir));
    fs::create_directories(Host(kSharedDir));
    for (const std::wstring& file : {kSystemDir + L"\\vtsys.dll", kSystemDir + L"\\vtcore.dll",
                                     kInstallPath + L"\\Plugin.ini", g_strLogFile})
      fs::remove(Host(file));
    zel::plugin::Catalogue::OfRun().Forget();
    CinReg(L"Software", pf::kKeyAllAccess, pf::kHkeyLocalMachine).DeleteTree(L"Vendor");
    CinReg(L"Software\\Microsoft\\Windows\\CurrentVersion", pf::kKeyAllAccess, pf::kHkeyLocalMachine)
        .DeleteTree(L"SharedDLLs");
    CinReg(CinReg::kPluginRoot, pf::kKeyAllAccess, pf::kHkeyLocalMachine).DeleteTree(kId);
  }

  static std::optional<std::wstring> Value(const std::wstring& key, const std::wstring& name) {
    return StringValue(pf::kHkeyLocalMachine, key, name);
  }
  static bool KeyExists(const std::wstring& key) {
    CinReg opened(key, pf::kKeyRead, pf::kHkeyLocalMachine);
    return opened.GetStatus() == 0;
  }
  static std::optional<std::uint32_t> RecordedFixLevel() {
    CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, kId);
    std::uint32_t level = 0;
    if (record.ReadDword(L"CurrentFixLevel", level) != 0) return std::nullopt;
    return level;
  }
  static long long UseCount(const std::wstring& path) {
    CinReg counts(zel::plugin::kSharedDllsKey, pf::kKeyRead, pf::kHkeyLocalMachine);
    std::uint32_t value = 0;
    return counts.ReadDword(path, value) == 0 ? static_cast<long long>(value) : -1;
  }
  // The position of `line` in the log; fails the test when it is not there.
  std::size_t LogPosition(const std::string& line) const {
    const std::size_t at = LogText().find("ZELINPLG: " + line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << LogText();
    return at;
  }
};

TEST_F(ServiceUpdateTest, AFullUpdateLaysDownTheServiceSetsReplacesTheKeysAndRecordsTheFixLevel) {
  LayInstalledPlugin(1);
  LaySource(kFullSetup);
  zelPlugin plugin(kId, kSource);

  EXPECT_TRUE(plugin.ServiceUpdate()) << LogText();

  EXPECT_TRUE(plugin.WasUpdated());
  EXPECT_EQ(plugin.GetFixLevel(), 3);
  EXPECT_EQ(RecordedFixLevel(), 3u);
  EXPECT_EQ(ReadBytes(kPluginDir + L"\\tool.dll"), "new tool.dll");
  EXPECT_EQ(ReadBytes(kPluginDir + L"\\tool.jar"), "new tool.jar");
  EXPECT_EQ(ReadBytes(kSystemDir + L"\\vtsys.dll"), "new vtsys.dll");
  EXPECT_EQ(ReadBytes(kSharedDir + L"\\vtshare.dll"), "new vtshare.dll");
  EXPECT_EQ(ReadBytes(kSystemDir + L"\\vtcore.dll"), "new vtcore.dll");
  EXPECT_FALSE(Exists(kRegFile + L".zelnew"));
  // The installed copy is the new file with its macro filled in.
  EXPECT_NE(ReadBytes(kRegFile).find("\"Dir\"=\"C:\\\\Vantix\\\\tool\""), std::string::npos)
      << ReadBytes(kRegFile);

  // The old file's values and keys are gone before the new ones are imported.
  EXPECT_EQ(Value(kToolKey, L"Old"), std::nullopt);
  EXPECT_FALSE(KeyExists(kToolKey + L"\\Legacy"));
  EXPECT_EQ(Value(kToolKey, L"Level"), L"3");
  EXPECT_EQ(Value(kToolKey, L"Dir"), L"C:\\Vantix\\tool");
  EXPECT_EQ(Value(kToolKey + L"\\Fix3", L"F"), L"3");

  // A file the install counted keeps its one use; the ones the update lays down newly get one.
  EXPECT_EQ(UseCount(kSystemDir + L"\\vtsys.dll"), 1);
  EXPECT_EQ(UseCount(kSharedDir + L"\\vtshare.dll"), 1);
  EXPECT_EQ(UseCount(kSystemDir + L"\\vtcore.dll"), 1);
  EXPECT_EQ(UseCount(kPluginDir + L"\\tool.dll"), -1);

  const std::string src = "C:\\Src\\VENDOR.TOOL\\";
  const std::string dir = "C:\\Vantix\\Plugins\\VENDOR.TOOL\\";
  const std::string lines[] = {
      "File " + src + "tool.dll copied to " + dir + "tool.dll",
      "File " + src + "tool.jar copied to " + dir + "tool.jar",
      "File " + src + "vtsys.dll copied to C:\\Windows\\System32\\vtsys.dll",
      "File " + src + "vtshare.dll copied to C:\\Vantix\\Shared\\vtshare.dll",
      "File " + src + "vtcore.dll copied to C:\\Windows\\System32\\vtcore.dll",
      "Previous values from " + dir + "tool.reg removed",
      "File " + src + "tool.reg copied to " + dir + "tool.reg",
      "Registry file " + dir + "tool.reg, successfully processed",
      // The record is written again; the hand-laid plug-in has no name library.
      "Unable to load the name library C:\\Vantix\\\\VENDOR.TOOL\\ of plugin VENDOR.TOOL",
  };
  std::size_t previous = 0;
  for (const std::string& line : lines) {
    const std::size_t at = LogPosition(line);
    EXPECT_GT(at + 1, previous) << line << " is out of order\n" << LogText();
    previous = at + 1;
  }
  EXPECT_EQ(LogCount("ZELINPLG: "), std::size(lines)) << LogText();
}

// An uninstall that no scan precedes reads the lists the install kept: the update adds its own, so
// the files it laid down go with the plug-in.
TEST_F(ServiceUpdateTest, TheKeptListsGainTheServiceEntriesSoAnUninstallRemovesThem) {
  LayInstalledPlugin(1);
  const std::wstring kept = kPluginDir + L"\\" + zelPlugin::kKeptCatalogueName;
  WriteBytes(kept, "[VENDOR.TOOL]\r\nBaseFiles01=tool.dll\r\nSystemFiles01=vtsys.dll\r\n");
  LaySource(kFullSetup);
  {
    zelPlugin plugin(kId, kSource);
    ASSERT_TRUE(plugin.ServiceUpdate()) << LogText();
  }
  const std::string lists = ReadBytes(kept);
  EXPECT_NE(lists.find("BaseFiles01=tool.dll\r\n"), std::string::npos) << lists;
  EXPECT_NE(lists.find("ServiceBaseFiles02=tool.jar\r\n"), std::string::npos) << lists;

  fs::remove(Host(kInstallPath + L"\\Plugin.ini"));
  zelPlugin plugin(kId, L"uninstall");
  ASSERT_TRUE(plugin.Uninstall()) << LogText();
  EXPECT_FALSE(Exists(kPluginDir + L"\\tool.jar"));
  EXPECT_FALSE(Exists(kSharedDir + L"\\vtshare.dll"));
  EXPECT_FALSE(Exists(kSystemDir + L"\\vtsys.dll"));
  EXPECT_FALSE(Exists(kPluginDir));
}

TEST_F(ServiceUpdateTest, AFileOthersUseThatTheUpdateLaysDownCountsThisPluginToo) {
  LayInstalledPlugin(1);
  // One another plug-in counts, one that was on the PC without a count.
  const std::wstring counted = kSystemDir + L"\\other.dll";
  const std::wstring uncounted = kSystemDir + L"\\mfc42.dll";
  WriteBytes(counted, "other's");
  ASSERT_EQ(zel::plugin::AddSharedUse(counted), 1u);
  WriteBytes(uncounted, "system's");
  WriteBytes(kSource + L"\\SETUP.INI", "[Service]\r\nFixLevel=2\r\n[Service System Files]\r\n1=other.dll\r\n"
                                       "2=mfc42.dll\r\n3=vtsys.dll\r\n");
  for (const wchar_t* file : {L"other.dll", L"mfc42.dll", L"vtsys.dll"})
    WriteBytes(kSource + L"\\" + file, "new");
  {
    zelPlugin plugin(kId, kSource);
    ASSERT_TRUE(plugin.ServiceUpdate()) << LogText();
  }
  EXPECT_EQ(UseCount(counted), 2);
  EXPECT_EQ(UseCount(uncounted), 2);
  EXPECT_EQ(UseCount(kSystemDir + L"\\vtsys.dll"), 1); // its own install's use already
  EXPECT_TRUE(Logged("ZELINPLG: File " + Utf8(uncounted) + " was on the PC without a use count"))
      << LogText();

  fs::remove(Host(kInstallPath + L"\\Plugin.ini"));
  zelPlugin plugin(kId, L"uninstall");
  ASSERT_TRUE(plugin.Uninstall()) << LogText();
  EXPECT_EQ(UseCount(counted), 1);
  EXPECT_EQ(UseCount(uncounted), 1);
  EXPECT_TRUE(Exists(counted));
  EXPECT_TRUE(Exists(uncounted));
}

TEST_F(ServiceUpdateTest, EveryWayTheUpdateEndsHasItsResultLogLineAndRecord) {
  using zel::plugin::Ending;
  struct Case {
    const char* name;
    std::optional<std::string> setup; // none: the source has no SETUP.INI
    std::uint32_t installedFixLevel;
    bool result;
    bool updated;
    zel::plugin::Ending ending; // of the outcome the run's record takes
    std::string logged;
    std::uint32_t recordedFixLevel;
    bool toolReplaced; // tool.dll holds the source's content afterwards
  };
  const std::string baseOnly = "[Service Base Files]\r\n1=tool.dll\r\n";
  const std::string src = "C:\\Src\\VENDOR.TOOL";
  const Case cases[] = {
      {"no SETUP.INI", std::nullopt, 1, false, false, Ending::kFailed,
       "Plugin not found on Source Directory " + src, 1, false},
      // A source without a fix level offers no update: the plug-in is up to date, not missing.
      {"no FixLevel", "[Service]\r\nOther=1\r\n" + baseOnly, 1, false, true, Ending::kAlreadySo,
       "Plug-in VENDOR.TOOL is up to date: its source offers no service update", 1, false},
      {"empty FixLevel", "[Service]\r\nFixLevel=\r\n" + baseOnly, 1, false, true, Ending::kAlreadySo,
       "Plug-in VENDOR.TOOL is up to date: its source offers no service update", 1, false},
      {"same fix level", "[Service]\r\nFixLevel=1\r\n" + baseOnly, 1, false, true, Ending::kAlreadySo,
       "Plug-in VENDOR.TOOL is up to date", 1, false},
      {"lower fix level", "[Service]\r\nFixLevel=1\r\n" + baseOnly, 2, false, true, Ending::kAlreadySo,
       "Plug-in VENDOR.TOOL is up to date", 2, false},
      // Not a number the record can keep as the vendor's: it would count as 0, or "-3" as 0xFFFFFFFD.
      {"not a number", "[Service]\r\nFixLevel=abc\r\n" + baseOnly, 0, false, false, Ending::kFailed,
       "Plugin VENDOR.TOOL: [Service] FixLevel=abc is not a whole number from 0 to 2147483647; the plug-in "
       "is not "
       "updated",
       0, false},
      {"negative", "[Service]\r\nFixLevel=-3\r\n" + baseOnly, 1, false, false, Ending::kFailed,
       "Plugin VENDOR.TOOL: [Service] FixLevel=-3 is not a whole number", 1, false},
      // Compared as unsigned numbers: a recorded level above 2^31 is not below 7.
      {"recorded level above 2^31", "[Service]\r\nFixLevel=7\r\n" + baseOnly, 4000000000u, false, true,
       Ending::kAlreadySo, "Plug-in VENDOR.TOOL is up to date", 4000000000u, false},
      {"leading digits", "[Service]\r\nFixLevel=2b\r\n" + baseOnly, 1, false, false, Ending::kFailed,
       "Plugin VENDOR.TOOL: [Service] FixLevel=2b is not a whole number", 1, false},
      {"no service entries", "[Service]\r\nFixLevel=2\r\n", 1, true, true, Ending::kDone, "", 2, false},
      // Found before anything is copied: the update is whole or not at all.
      {"a file missing in the source",
       "[Service]\r\nFixLevel=2\r\n[Service Base Files]\r\n1=tool.dll\r\n2=gone.dll\r\n"
       "[Service Core Files]\r\n1=vtcore.dll\r\n",
       1, false, false, Ending::kFailed,
       "Plugin VENDOR.TOOL: " + src + "\\gone.dll of [Service Base Files] is not in its source, rc= 2", 1,
       false},
      {"a refused entry",
       "[Service]\r\nFixLevel=2\r\n[Service Base Files]\r\n1=tool.dll\r\n2=..\\tool.jar\r\n", 1, false, false,
       Ending::kFailed,
       "Plugin VENDOR.TOOL: [Service Base Files] 2=..\\tool.jar leads out of its directory\r\n", 1, false},
      {"a file cannot be copied",
       "[Service]\r\nFixLevel=2\r\n[Service Base Files]\r\n1=tool.dll\r\n2=busy.dll\r\n"
       "[Service Core Files]\r\n1=vtcore.dll\r\n",
       1, false, false, Ending::kFailed,
       "Cannot copy " + src + "\\busy.dll, to " + Utf8(kPluginDir) + "\\busy.dll, rc= 5", 1, true},
      {"a registry file REGEDIT refuses",
       "[Service]\r\nFixLevel=2\r\n[Service Registry Files]\r\n1=bad.reg\r\n", 1, true, false,
       Ending::kPartly,
       "Registry file " + Utf8(kPluginDir) +
           "\\bad.reg was not imported completely: REGEDIT ended with exit code 1",
       2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    LayInstalledPlugin(c.installedFixLevel);
    LaySource(c.setup.value_or(""));
    if (!c.setup) fs::remove(Host(kSource + L"\\SETUP.INI"));
    // A file whose copy fails: its destination is a directory.
    WriteBytes(kSource + L"\\busy.dll", "new busy.dll");
    fs::create_directories(Host(kPluginDir + L"\\busy.dll"));
    WriteBytes(kSource + L"\\bad.reg",
               "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Bad]\r\n\"b\"=dword:xyz\r\n");
    zelPlugin plugin(kId, kSource);

    EXPECT_EQ(plugin.ServiceUpdate(), c.result) << LogText();

    EXPECT_EQ(plugin.WasUpdated(), c.updated);
    EXPECT_EQ(plugin.GetOutcome().action, zel::plugin::Action::kUpdate);
    EXPECT_EQ(plugin.GetOutcome().ending, c.ending);
    // An ending that is not good names its reason, the failure the log shows.
    if (c.ending != Ending::kDone && c.ending != Ending::kAlreadySo && !c.logged.empty()) {
      ASSERT_FALSE(plugin.GetOutcome().reasons.empty());
    }
    if (!c.logged.empty()) {
      EXPECT_TRUE(Logged("ZELINPLG: " + c.logged)) << LogText();
    }
    EXPECT_EQ(RecordedFixLevel(), c.recordedFixLevel);
    EXPECT_EQ(ReadBytes(kPluginDir + L"\\tool.dll"), c.toolReplaced ? "new tool.dll" : "old tool");
    // A stop at a failed copy leaves the files copied before it and copies none after it.
    EXPECT_FALSE(Exists(kSystemDir + L"\\vtcore.dll"));
    // Only a registry file of the update's own set is touched.
    EXPECT_EQ(ReadBytes(kRegFile), kOldRegFile);
    EXPECT_EQ(Value(kToolKey, L"Old"), L"yes");
  }
}

// Without the staging copy, the old file's keys were removed first and a new file that then could
// not be copied left the plug-in without them.
TEST_F(ServiceUpdateTest, ANewRegistryFileThatCannotBeCopiedLeavesTheOldKeysAndFile) {
  struct Case {
    const char* name;
    bool sourcePresent;
    pf::ErrorCode copyError; // of the staging copy, 0: none injected
    std::string logged;
  };
  const std::string copy = "Cannot copy C:\\Src\\VENDOR.TOOL\\tool.reg, to " + Utf8(kRegFile);
  const Case cases[] = {
      // Found before anything is copied.
      {"missing in the source", false, 0,
       "Plugin VENDOR.TOOL: C:\\Src\\VENDOR.TOOL\\tool.reg of [Service Registry Files] is not in its source, "
       "rc= 2"},
      {"disk full while staged", true, 112, copy + ", rc= 112"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    LayInstalledPlugin(1);
    LaySource("[Service]\r\nFixLevel=2\r\n[Service Registry Files]\r\n1=tool.reg\r\n");
    if (!c.sourcePresent) fs::remove(Host(kSource + L"\\tool.reg"));
    pf::FaultPlatform faults(Base());
    if (c.copyError) faults.AddRule({L"copyFile", L"C:\\Src\\*\\tool.reg", 0, c.copyError});
    pf::PlatformOverride use(faults);
    zelPlugin plugin(kId, kSource);

    EXPECT_FALSE(plugin.ServiceUpdate()) << LogText();

    EXPECT_FALSE(plugin.WasUpdated());
    EXPECT_TRUE(Logged("ZELINPLG: " + c.logged)) << LogText();
    if (c.sourcePresent) {
      EXPECT_TRUE(Logged("ZELINPLG: The registry file " + Utf8(kRegFile) + " and the values it set are kept"))
          << LogText();
    }
    EXPECT_FALSE(Logged("Previous values")) << LogText();
    EXPECT_EQ(ReadBytes(kRegFile), kOldRegFile);
    EXPECT_FALSE(Exists(kRegFile + L".zelnew"));
    EXPECT_EQ(Value(kToolKey, L"Old"), L"yes");
    EXPECT_EQ(Value(kToolKey + L"\\Legacy", L"L"), L"1");
    EXPECT_EQ(RecordedFixLevel(), 1u);
  }
}

// The catalogue is a file on the PC that the update reads its lists back from: an entry there
// that leads out of its directory is neither copied nor taken as a registry file to remove, and the
// update, which would not be whole without it, lays down nothing.
TEST_F(ServiceUpdateTest, CatalogueEntriesThatLeadOutRefuseTheUpdate) {
  LayInstalledPlugin(1);
  LaySource("[Service]\r\nFixLevel=2\r\n");
  WriteBytes(L"C:\\evil.dll", "evil");
  const std::string outsideReg =
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Other]\r\n\"o\"=\"1\"\r\n";
  WriteBytes(kInstallPath + L"\\Plugins\\outside.reg", outsideReg);
  WriteBytes(kInstallPath + L"\\Plugin.ini", "[VENDOR.TOOL]\r\nServiceBaseFiles01=..\\..\\evil.dll\r\n"
                                             "ServiceBaseFiles02=tool.dll\r\n"
                                             "ServiceRegistryFiles01=..\\outside.reg\r\n");
  zelPlugin plugin(kId, kSource);

  EXPECT_FALSE(plugin.ServiceUpdate()) << LogText();

  EXPECT_TRUE(
      Logged("ZELINPLG: Plugin VENDOR.TOOL: ..\\..\\evil.dll leads out of its directory and is ignored"))
      << LogText();
  EXPECT_TRUE(
      Logged("ZELINPLG: Plugin VENDOR.TOOL: ..\\outside.reg leads out of its directory and is ignored"))
      << LogText();
  EXPECT_FALSE(Exists(kInstallPath + L"\\evil.dll"));
  EXPECT_EQ(ReadBytes(kInstallPath + L"\\Plugins\\outside.reg"), outsideReg);
  EXPECT_TRUE(Logged("ZELINPLG: Plug-in VENDOR.TOOL is not updated: its source does not hold every file its "
                     "SETUP.INI lists; nothing of it is laid down"))
      << LogText();
  EXPECT_EQ(ReadBytes(kPluginDir + L"\\tool.dll"), "old tool");
  EXPECT_EQ(Value(kToolKey, L"Old"), L"yes");
  EXPECT_EQ(RecordedFixLevel(), 1u);
  EXPECT_FALSE(plugin.WasUpdated());
}

// Without a record the object's own values are used; one that never had an install path still
// removes the old values of the file the update replaces, and records where the plug-in lies.
TEST_F(ServiceUpdateTest, WithoutARecordTheRemovalStaysInThePluginDirectory) {
  LayInstalledPlugin(1);
  CinReg(CinReg::kPluginRoot, pf::kKeyAllAccess, pf::kHkeyLocalMachine).DeleteTree(kId);
  LaySource("[Service]\r\nFixLevel=2\r\n[Service Registry Files]\r\n1=tool.reg\r\n");
  zelPlugin plugin(kId, kSource);

  EXPECT_TRUE(plugin.ServiceUpdate()) << LogText();

  EXPECT_TRUE(Logged("ZELINPLG: Previous values from " + Utf8(kRegFile) + " removed")) << LogText();
  EXPECT_EQ(Value(kToolKey, L"Old"), std::nullopt);
  EXPECT_EQ(Value(kToolKey, L"Level"), L"3");
  EXPECT_EQ(RecordedFixLevel(), 2u);
  EXPECT_EQ(Value(CinReg::kPluginRoot + std::wstring(L"\\") + kId, L"InstallPath"), kPluginDir);
}

TEST_F(ServiceUpdateTest, AnIdentifierThatLeadsOutIsNotUpdated) {
  LaySource(kFullSetup);
  WriteBytes(L"C:\\Src\\SETUP.INI", kFullSetup);
  WriteBytes(L"C:\\Src\\tool.dll", "new tool.dll");
  zelPlugin plugin(L"..", L"C:\\Src");

  EXPECT_FALSE(plugin.ServiceUpdate());

  EXPECT_FALSE(plugin.WasUpdated());
  EXPECT_TRUE(
      Logged("ZELINPLG: Plugin identifier .. is not a plain directory name; the plug-in is not updated"))
      << LogText();
  EXPECT_FALSE(Exists(kInstallPath + L"\\tool.dll"));
  EXPECT_EQ(LogCount("ZELINPLG: "), 1u) << LogText();
}

} // namespace
} // namespace plugin_test
