// Uninstalling a plug-in laid down by hand as an install leaves it: files of every set in their
// places, two languages, a help value, registry keys made by its registry files, Eclipse help, and a
// record whose uninstall program is the stand-in plugprog.exe. What goes, what stays, what runs.
#include <filesystem>
#include <optional>

#include "plugin/SharedFiles.h"
#include "support/CinReg.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

const std::wstring kId = L"VENDOR.TOOL";
const std::wstring kPluginDir = kInstallPath + L"\\Plugins\\" + kId;
const std::wstring kRecordKey = std::wstring(CinReg::kPluginRoot) + L"\\" + kId;
const std::wstring kCatalogue = kInstallPath + L"\\Plugin.ini";
const std::wstring kKeptCatalogue = kPluginDir + L"\\PLUGIN.INI";
const std::wstring kSystem = L"C:\\Windows\\System32";
const std::wstring kShared = kInstallPath + L"\\Shared";
const std::wstring kEclipse = kInstallPath + L"\\eclipse\\plugins";
const std::wstring kHelpKey = L"Software\\Microsoft\\Windows\\Help";
const std::wstring kLanguages[] = {kInstallPath + L"\\MRI2924\\" + kId, kInstallPath + L"\\MRI2938\\" + kId};

// The list of what the install laid down, as the catalogue section and the kept copy hold it.
const std::string kSection = "[VENDOR.TOOL]\r\n"
                             "BaseFiles01=base.dll\r\nBaseFiles02=both.dll\r\nBaseFiles03=uninst.exe\r\n"
                             "SystemFiles01=sys.dll\r\n"
                             "SharedFiles01=shared.dll\r\n"
                             "CoreFiles01=core.dll\r\n"
                             "RegistryFiles01=tool.reg\r\n"
                             "MRIFiles01=tool.mri\r\n"
                             "HelpFiles01=tool.hlp\r\n"
                             "ServiceBaseFiles01=sbase.dll\r\n"
                             "ServiceSystemFiles01=ssys.dll\r\n"
                             "ServiceSharedFiles01=sshared.dll\r\n"
                             "ServiceCoreFiles01=score.dll\r\n"
                             "ServiceRegistryFiles01=service.reg\r\n"
                             "MRIDirectory=MRI2924,,MRI2938\r\n";

class UninstallTest : public PluginTest {
protected:
  void SetUp() override {
    PluginTest::SetUp();
    InstallRegedit();
  }

  static bool KeyExists(const std::wstring& key) {
    pf::RegKey opened = 0;
    if (pf::Sys().regOpenKey(pf::kHkeyLocalMachine, key, pf::kKeyRead, opened) != 0) return false;
    EXPECT_EQ(pf::Sys().regCloseKey(opened), 0u);
    return true;
  }
  static std::optional<std::uint32_t> Dword(const std::wstring& key, const std::wstring& name) {
    CinReg opened(key, pf::kKeyRead, pf::kHkeyLocalMachine);
    std::uint32_t value = 0;
    if (opened.GetStatus() != 0 || opened.ReadDword(name, value) != 0) return std::nullopt;
    return value;
  }
  static bool ValueExists(const std::wstring& key, const std::wstring& name) {
    pf::RegKey opened = 0;
    if (pf::Sys().regOpenKey(pf::kHkeyLocalMachine, key, pf::kKeyRead, opened) != 0) return false;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    const bool found = pf::Sys().regQueryValue(opened, name, type, data) == 0;
    EXPECT_EQ(pf::Sys().regCloseKey(opened), 0u);
    return found;
  }

  // The record an install writes, with its uninstall program.
  void WriteRecord(const std::wstring& cmdLine = L"/from-record", std::uint32_t checkRC = 0) {
    SetDword(kRecordKey, L"Installed", 1);
    SetString(kRecordKey, L"InstallPath", kPluginDir);
    SetDword(kRecordKey, L"UsesJava", 0);
    SetDword(kRecordKey, L"EclipseHelp", 1);
    SetString(kRecordKey, L"EclipseDirName", L"vendor.tool_1.0");
    const std::wstring program = kRecordKey + L"\\Programs\\UninstallProgram";
    SetString(program, L"Program", L"uninst.exe");
    SetString(program, L"Path", kPluginDir);
    SetString(program, L"CmdLine", cmdLine);
    SetDword(program, L"Wait", 1);
    SetDword(program, L"CheckReturnCode", checkRC);
  }

  // Every file of the twelve sets, the installed SETUP.INI, the uninstall program, the keys the
  // registry files made, the help value, the Eclipse help and the use counts of the shared files.
  void LayDown() {
    for (const wchar_t* name : {L"base.dll", L"both.dll", L"sbase.dll"})
      WriteBytes(kPluginDir + L"\\" + name, "x");
    for (const wchar_t* name : {L"sys.dll", L"core.dll", L"ssys.dll", L"score.dll"})
      WriteBytes(kSystem + L"\\" + name, "x");
    for (const wchar_t* name : {L"shared.dll", L"sshared.dll"}) WriteBytes(kShared + L"\\" + name, "x");
    for (const std::wstring& dir : kLanguages) {
      WriteBytes(dir + L"\\tool.mri", "x");
      WriteBytes(dir + L"\\tool.hlp", "x");
    }
    WriteBytes(kPluginDir + L"\\tool.reg",
               "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n\"v\"=\"1\"\r\n");
    WriteBytes(kPluginDir + L"\\service.reg",
               "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Fix]\r\n\"f\"=\"1\"\r\n");
    SetString(L"Software\\Vendor\\Tool", L"v", L"1");
    SetString(L"Software\\Vendor\\Fix", L"f", L"1");
    SetString(kHelpKey, L"tool.hlp", kLanguages[0]);
    SetString(kHelpKey, L"other.hlp", L"C:\\other");
    WriteBytes(kPluginDir + L"\\SETUP.INI",
               "[UninstallProgram]\r\nProgram=uninst.exe\r\nCmdLine=/from-setup\r\n");
    fs::copy_file(fs::path(ZEL_BIN_DIR) / "plugprog.exe", Host(kPluginDir + L"\\uninst.exe"),
                  fs::copy_options::overwrite_existing);
    WriteBytes(kEclipse + L"\\vendor.tool_1.0\\doc\\deep\\page.htm", "x");
    WriteBytes(kEclipse + L"\\vendor.tool_1.0\\plugin.xml", "x");
    WriteBytes(kEclipse + L"\\other.plugin\\plugin.xml", "x");
    // Another installed plug-in counts shared.dll too; the others are this plug-in's alone.
    SetDword(zel::plugin::kSharedDllsKey, kShared + L"\\shared.dll", 2);
    SetDword(zel::plugin::kSharedDllsKey, kSystem + L"\\core.dll", 1);
  }

  // The lines of C:\plugprog.log, without their line ends.
  std::vector<std::string> ProgramRuns() const {
    std::vector<std::string> lines;
    if (!Exists(L"C:\\plugprog.log")) return lines;
    const std::string text = ReadBytes(L"C:\\plugprog.log");
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      if (text.compare(at, 6, "start ") == 0) lines.push_back(text.substr(at, end - at));
    return lines;
  }

  bool Uninstall() {
    zelPlugin plugin(kId, L"uninstall");
    const bool result = plugin.Uninstall();
    EXPECT_EQ(plugin.WasUninstalled(), result);
    return result;
  }
};

const wchar_t* const kSetFiles[] = {
    L"C:\\Vantix\\Plugins\\VENDOR.TOOL\\base.dll",
    L"C:\\Vantix\\Plugins\\VENDOR.TOOL\\both.dll",
    L"C:\\Vantix\\Plugins\\VENDOR.TOOL\\sbase.dll",
    L"C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.reg",
    L"C:\\Vantix\\Plugins\\VENDOR.TOOL\\service.reg",
    L"C:\\Vantix\\Plugins\\VENDOR.TOOL\\SETUP.INI",
    L"C:\\Windows\\System32\\sys.dll",
    L"C:\\Windows\\System32\\core.dll",
    L"C:\\Windows\\System32\\ssys.dll",
    L"C:\\Windows\\System32\\score.dll",
    L"C:\\Vantix\\Shared\\sshared.dll",
    L"C:\\Vantix\\MRI2924\\VENDOR.TOOL\\tool.mri",
    L"C:\\Vantix\\MRI2938\\VENDOR.TOOL\\tool.hlp",
};

// The list of what was laid down is found in the catalogue after a scan, and in the copy the install
// kept when the catalogue has no section for the plug-in (/REMOVE, remove-all, a silent NO line).
TEST_F(UninstallTest, RemovesEverythingTheInstallLaidDownWhereverItsListIs) {
  ZEL_NEEDS_EMULATED_MACHINE(kStartsMachinePrograms);
  struct Case {
    const char* name;
    bool catalogue;
    bool keptCopy;
  };
  const Case cases[] = {
      {"catalogue section", true, false},
      {"only the kept copy", false, true},
      {"catalogue of other plug-ins and the kept copy", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host(kCatalogue));
    fs::remove(Host(L"C:\\plugprog.log"));
    WriteRecord();
    LayDown();
    if (c.catalogue)
      WriteBytes(kCatalogue, kSection + "UninstallProgram=Y\r\n");
    else if (std::string(c.name).find("other") != std::string::npos)
      WriteBytes(kCatalogue, "[OTHER.TOOL]\r\nBaseFiles01=x\r\n");
    if (c.keptCopy) WriteBytes(kKeptCatalogue, kSection + "UninstallProgram=Y\r\n");

    EXPECT_TRUE(Uninstall()) << LogText();

    for (const wchar_t* file : kSetFiles) EXPECT_FALSE(Exists(file)) << Utf8(file);
    for (const std::wstring& dir : kLanguages) EXPECT_FALSE(Exists(dir)) << Utf8(dir);
    EXPECT_FALSE(Exists(kPluginDir)) << LogText();
    EXPECT_FALSE(Exists(kEclipse + L"\\vendor.tool_1.0"));
    EXPECT_TRUE(Exists(kEclipse + L"\\other.plugin\\plugin.xml"));
    EXPECT_FALSE(ValueExists(kHelpKey, L"tool.hlp"));
    EXPECT_TRUE(ValueExists(kHelpKey, L"other.hlp"));
    EXPECT_FALSE(KeyExists(L"Software\\Vendor\\Tool"));
    EXPECT_FALSE(KeyExists(L"Software\\Vendor\\Fix"));
    EXPECT_FALSE(KeyExists(kRecordKey));
    // The file another plug-in counts stays, with one use less; the last use of core.dll went.
    EXPECT_TRUE(Exists(kShared + L"\\shared.dll"));
    EXPECT_EQ(Dword(zel::plugin::kSharedDllsKey, kShared + L"\\shared.dll"), 1u);
    EXPECT_EQ(Dword(zel::plugin::kSharedDllsKey, kSystem + L"\\core.dll"), std::nullopt);
    EXPECT_TRUE(Logged("File C:\\Vantix\\Shared\\shared.dll is still used by another plug-in and stays when "
                       "uninstalling VENDOR.TOOL\r\n"));
    // The program the list names ran once, from the installed SETUP.INI.
    const auto runs = ProgramRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].find("uninst.exe\" /from-setup"), std::string::npos) << runs[0];
    // An entry of an install set and its service set: the second delete finds nothing.
    EXPECT_EQ(LogCount("Unable to delete file"), 0u) << LogText();
  }
}

// A file two sets list is one file: deleted once, with no failed second try in the log.
TEST_F(UninstallTest, AnEntryInTwoSetsIsDeletedOnce) {
  WriteRecord();
  LayDown();
  WriteBytes(kCatalogue, kSection + "ServiceBaseFiles02=both.dll\r\n");
  EXPECT_TRUE(Uninstall());
  EXPECT_FALSE(Logged("Unable to delete file")) << LogText();
  EXPECT_FALSE(Exists(kPluginDir));
}

// Which uninstall program runs: the one the list records from the installed SETUP.INI, else the one
// the registry record keeps; a checked one that fails stops the uninstall before anything goes.
TEST_F(UninstallTest, TheRecordedUninstallProgramRunsWhenTheListSaysNothing) {
  ZEL_NEEDS_EMULATED_MACHINE(kStartsMachinePrograms);
  struct Case {
    const char* name;
    std::string list; // section lines after kSection; "-" for no list at all
    std::wstring recordCmd;
    std::uint32_t checkRC;
    const char* ran; // CmdLine of the run, nullptr for none
    bool result;
  };
  const Case cases[] = {
      {"list records it", "UninstallProgram=Y\r\n", L"/from-record", 0, "/from-setup", true},
      {"list silent", "", L"/from-record", 0, "/from-record", true},
      {"no list at all", "-", L"/from-record", 0, "/from-record", true},
      {"recorded program fails its check", "", L"/from-record /exit=2", 1, "/from-record /exit=2", false},
      {"listed program fails its check", "UninstallProgram=Y\r\n", L"/from-record", 0, "/from-setup /exit=3",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host(kCatalogue));
    fs::remove(Host(L"C:\\plugprog.log"));
    WriteRecord(c.recordCmd, c.checkRC);
    LayDown();
    if (std::string(c.ran) == "/from-setup /exit=3")
      WriteBytes(
          kPluginDir + L"\\SETUP.INI",
          "[UninstallProgram]\r\nProgram=uninst.exe\r\nCmdLine=/from-setup /exit=3\r\nCheckReturnCode=Y\r\n");
    if (c.list != "-") WriteBytes(kKeptCatalogue, kSection + c.list);

    EXPECT_EQ(Uninstall(), c.result) << LogText();

    const auto runs = ProgramRuns();
    ASSERT_EQ(runs.size(), 1u) << LogText();
    EXPECT_NE(runs[0].find(std::string("uninst.exe\" ") + c.ran), std::string::npos) << runs[0];
    // A failed program leaves the plug-in installed and complete.
    EXPECT_EQ(KeyExists(kRecordKey), !c.result);
    EXPECT_EQ(Exists(kPluginDir + L"\\base.dll"), !c.result || c.list == "-");
    if (c.list == "-") {
      EXPECT_TRUE(Logged("Plugin VENDOR.TOOL has no section in C:\\Vantix\\Plugin.ini nor in " +
                         Utf8(kKeptCatalogue) + "; none of its set files is known\r\n"));
    }
    fs::remove_all(Host(kPluginDir));
    fs::remove_all(Host(kEclipse));
  }
}

TEST_F(UninstallTest, WithoutARecordNothingIsChanged) {
  LayDown();
  WriteBytes(kKeptCatalogue, kSection + "UninstallProgram=Y\r\n");
  EXPECT_FALSE(Uninstall());
  EXPECT_TRUE(Logged("Unable to get registry information to uninstall plugin VENDOR.TOOL\r\n"));
  for (const wchar_t* file : kSetFiles) EXPECT_TRUE(Exists(file)) << Utf8(file);
  EXPECT_TRUE(ProgramRuns().empty());
}

TEST_F(UninstallTest, AMissingPluginDirectoryStillRemovesEclipseHelpAndTheRecord) {
  WriteRecord();
  LayDown();
  WriteBytes(kCatalogue, kSection);
  fs::remove_all(Host(kPluginDir));
  SetString(kRecordKey + L"\\Programs\\UninstallProgram", L"Program", L"");
  EXPECT_TRUE(Uninstall());
  EXPECT_TRUE(Logged("Unable to find the VENDOR.TOOL directory to delete the plugin files\r\n"));
  EXPECT_TRUE(Exists(kSystem + L"\\sys.dll"));
  EXPECT_TRUE(Exists(kLanguages[0] + L"\\tool.mri"));
  EXPECT_FALSE(Exists(kEclipse + L"\\vendor.tool_1.0"));
  EXPECT_FALSE(KeyExists(kRecordKey));
}

// Files no set lists (those of the Java step) go only for a plug-in that uses Java; links among them
// go as links, and what they lead to stays.
TEST_F(UninstallTest, UnlistedFilesGoOnlyWithJavaAndLinksNeverReachTheirTargets) {
  ZEL_WINE_DEFECT(kNoLinksOnWine);
  struct Case {
    std::uint32_t usesJava;
    bool directoryGone;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.usesJava);
    WriteRecord();
    SetDword(kRecordKey, L"UsesJava", c.usesJava);
    LayDown();
    WriteBytes(kCatalogue, kSection);
    WriteBytes(L"C:\\Keep\\inner\\kept.txt", "keep");
    WriteBytes(L"C:\\Keep\\file.txt", "keep");
    WriteBytes(kPluginDir + L"\\jre\\lib\\rt.jar", "x");
    fs::create_directory_symlink(Host(L"C:\\Keep"), Host(kPluginDir + L"\\jre\\linkdir"));
    fs::create_symlink(Host(L"C:\\Keep\\file.txt"), Host(kPluginDir + L"\\linkfile"));

    EXPECT_TRUE(Uninstall());

    EXPECT_EQ(!Exists(kPluginDir), c.directoryGone) << LogText();
    if (!c.directoryGone) {
      EXPECT_TRUE(
          Logged("Unable to remove the C:\\Vantix\\Plugins\\VENDOR.TOOL directory, ErrorCode: 145\r\n"));
    }
    EXPECT_EQ(ReadBytes(L"C:\\Keep\\inner\\kept.txt"), "keep");
    EXPECT_EQ(ReadBytes(L"C:\\Keep\\file.txt"), "keep");
    fs::remove_all(Host(kPluginDir));
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
  }
}

TEST_F(UninstallTest, DeleteTreeFilesEmptiesFromTheBottomUpAndRemovesLinksAsEntries) {
  ZEL_WINE_DEFECT(kNoLinksOnWine);
  const std::wstring tree = L"C:\\Tree";
  WriteBytes(tree + L"\\a\\b\\c\\deep.txt", "x");
  WriteBytes(tree + L"\\top.txt", "x");
  WriteBytes(L"C:\\Keep\\kept.txt", "keep");
  fs::create_directory_symlink(Host(L"C:\\Keep"), Host(tree + L"\\a\\keep"));
  fs::create_symlink(Host(L"C:\\Keep\\kept.txt"), Host(tree + L"\\kept.lnk"));
  zelPlugin plugin(kId, L"uninstall");
  plugin.DeleteTreeFiles(tree);
  EXPECT_TRUE(fs::is_directory(Host(tree)));
  EXPECT_TRUE(fs::is_empty(Host(tree)));
  EXPECT_EQ(ReadBytes(L"C:\\Keep\\kept.txt"), "keep");
  // An empty name would search the root of the current drive; a tree that is a link leads
  // elsewhere.
  plugin.DeleteTreeFiles(L"");
  fs::create_directory_symlink(Host(L"C:\\Keep"), Host(L"C:\\Tree\\linked"));
  plugin.DeleteTreeFiles(L"C:\\Tree\\linked");
  EXPECT_EQ(ReadBytes(L"C:\\Keep\\kept.txt"), "keep");
}

// The list and the record are files and keys anyone may edit: a value that would lead elsewhere
// deletes nothing there.
TEST_F(UninstallTest, ValuesThatLeadOutDeleteNothingOutside) {
  struct Case {
    const char* name;
    std::string listLines;
    std::wstring eclipseDir;
    std::wstring victim;
  };
  const Case cases[] = {
      {"base entry", "BaseFiles04=..\\..\\victim.txt\r\n", L"vendor.tool_1.0", L"C:\\Vantix\\victim.txt"},
      {"system entry", "SystemFiles02=..\\victim.txt\r\n", L"vendor.tool_1.0", L"C:\\Windows\\victim.txt"},
      {"language", "MRIDirectory=..\\Keep\r\n", L"vendor.tool_1.0", L"C:\\Keep\\VENDOR.TOOL\\tool.mri"},
      {"empty Eclipse name", "", L"", kEclipse + L"\\other.plugin\\plugin.xml"},
      {"Eclipse name that climbs", "", L"..", kEclipse + L"\\other.plugin\\plugin.xml"},
      // Each names the Eclipse plug-ins directory itself, with every plug-in's help.
      {"Eclipse name '.'", "", L".", kEclipse + L"\\other.plugin\\plugin.xml"},
      {"Eclipse name '.\\'", "", L".\\", kEclipse + L"\\other.plugin\\plugin.xml"},
      {"Eclipse name './.'", "", L"./.", kEclipse + L"\\other.plugin\\plugin.xml"},
      {"Eclipse name ' .'", "", L" .", kEclipse + L"\\other.plugin\\plugin.xml"},
      {"Eclipse name with a trailing dot", "", L"other.plugin.", kEclipse + L"\\other.plugin\\plugin.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecord();
    SetString(kRecordKey, L"EclipseDirName", c.eclipseDir);
    LayDown();
    // The language line goes before the section's own, so that it is the one read.
    const std::string section =
        "[VENDOR.TOOL]\r\n" + c.listLines + kSection.substr(kSection.find("\r\n") + 2);
    WriteBytes(kCatalogue, section);
    WriteBytes(c.victim, "victim");

    EXPECT_TRUE(Uninstall());
    EXPECT_EQ(ReadBytes(c.victim), "victim");
    fs::remove(Host(c.victim));
    fs::remove_all(Host(kEclipse));
  }
}

// With the list its install kept, the uninstall removes what the list names and the directories
// that leaves empty: another plug-in's file in the same directory stays, and so does the directory
// a tampered EclipseDirName names.
TEST_F(UninstallTest, WithAListOnlyTheListedEclipseHelpGoes) {
  WriteRecord();
  SetString(kRecordKey, L"EclipseDirName", L"other.plugin");
  LayDown();
  WriteBytes(kCatalogue, kSection);
  WriteBytes(kEclipse + L"\\vendor.tool_1.0\\doc\\foreign.htm", "another plug-in's");
  WriteBytes(kKeptCatalogue, kSection + "[VENDOR.TOOL Eclipse Files]\r\n"
                                        "EclipseFiles01=vendor.tool_1.0\\\r\n"
                                        "EclipseFiles02=vendor.tool_1.0\\doc\\deep\\page.htm\r\n"
                                        "EclipseFiles03=..\\..\\victim.txt\r\n"
                                        "EclipseFiles04=vendor.tool_1.0\\plugin.xml\r\n"
                                        "Count=4\r\n");
  WriteBytes(kInstallPath + L"\\victim.txt", "victim");
  EXPECT_TRUE(Uninstall());
  EXPECT_FALSE(Exists(kEclipse + L"\\vendor.tool_1.0\\doc\\deep"));
  EXPECT_FALSE(Exists(kEclipse + L"\\vendor.tool_1.0\\plugin.xml"));
  EXPECT_EQ(ReadBytes(kEclipse + L"\\vendor.tool_1.0\\doc\\foreign.htm"), "another plug-in's");
  EXPECT_EQ(ReadBytes(kEclipse + L"\\other.plugin\\plugin.xml"), "x");
  EXPECT_EQ(ReadBytes(kInstallPath + L"\\victim.txt"), "victim");
  EXPECT_TRUE(
      Logged("the Eclipse help file ..\\..\\victim.txt of " + Utf8(kKeptCatalogue) + " is not a path below"));
}

} // namespace
} // namespace plugin_test
