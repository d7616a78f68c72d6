// A plug-in's registry files on a machine whose REGEDIT.EXE is the project's regedit: the macro
// rewrite byte for byte, the imports read back from the registry, the removal form and what its
// import leaves of keys the plug-in shares, and the log lines of every outcome.
#include <filesystem>
#include <optional>

#include "platform/FaultPlatform.h"
#include "platform/ProxyPlatform.h"
#include "plugin/OwnedRegistry.h"
#include "plugin/RegistryRemoval.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

using Use = zelPlugin::RegistryFileUse;

// The directory that holds tool.reg. Every expected log line names a file inside it.
const std::wstring kPluginDir = kInstallPath + L"\\Plugins\\VENDOR.TOOL";
const std::wstring kRegFile = kPluginDir + L"\\tool.reg";
// The plug-ins key relative to HKEY_LOCAL_MACHINE, under which this plug-in and OTHER.TOOL have
// their records.
const std::wstring kPluginRoot = kComponentsKey + L"\\Halden Stratos\\Plugins";
// Most apply cases start with this header, so their values go into this key under
// HKEY_CURRENT_USER, where the checks read them.
const std::string kHeader = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Zel]\r\n";

class RegistryFiles : public PluginTest {
protected:
  void SetUp() override {
    // The base fixture is set up before REGEDIT is installed and the plug-in object is made.
    PluginTest::SetUp();
    InstallRegedit();
    plugin_ = std::make_unique<zelPlugin>(L"VENDOR.TOOL", SourceDir(L"VENDOR.TOOL"));
    // The install path is set directly, since no record is read here. The apply and removal calls
    // resolve tool.reg relative to this directory.
    plugin_->SetInstallPath(kPluginDir);
  }

  // Returns the list of what the plug-in's registry files added. A non-zero read result is
  // reported, but whatever list was read is still returned.
  static std::vector<zel::plugin::OwnedRegistry> Owned() {
    std::vector<zel::plugin::OwnedRegistry> owned;
    EXPECT_EQ(zel::plugin::ReadOwnedRegistry(L"VENDOR.TOOL", owned), 0u);
    return owned;
  }

  std::unique_ptr<zelPlugin> plugin_;
};

TEST_F(RegistryFiles, MacroLinesAreFilledInAndEscapedByteForByte) {
  struct Case {
    const char* name;
    std::string line;
    std::string expected;
  };
  // Once a line holds a complete macro, every backslash on it is doubled, both the file's own and
  // those of the expansion: "a\b %VANTIX% %VANTIX%" becomes "a\\b" followed by two doubled install
  // paths. An unclosed %WINSYSDIR stays as text, yet its backslash is doubled too. A line without
  // % keeps "a\\b" as it is, and a last line without an end gets none added.
  const Case cases[] = {
      {"install path in a string", "\"Path\"=\"%VANTIX%\\bin\"\r\n", "\"Path\"=\"C:\\\\Vantix\\\\bin\"\r\n"},
      {"every backslash doubled", "\"Cmd\"=\"a\\b %VANTIX% %VANTIX%\"\n",
       "\"Cmd\"=\"a\\\\b C:\\\\Vantix C:\\\\Vantix\"\n"},
      {"system directory", "\"Dll\"=\"%WINSYSDIR%\\x.dll\"\r\n",
       "\"Dll\"=\"C:\\\\Windows\\\\System32\\\\x.dll\"\r\n"},
      {"macro without its closing percent", "\"Half\"=\"%WINSYSDIR\\x\"\r\n",
       "\"Half\"=\"%WINSYSDIR\\\\x\"\r\n"},
      {"both macros on one line", "\"Both\"=\"%VANTIX%;%WINSYSDIR%\"\r\n",
       "\"Both\"=\"C:\\\\Vantix;C:\\\\Windows\\\\System32\"\r\n"},
      {"no macro keeps its backslashes", "\"Plain\"=\"a\\\\b\"\r\n", "\"Plain\"=\"a\\\\b\"\r\n"},
      {"last line without an end", "\"End\"=\"%VANTIX%\"", "\"End\"=\"C:\\\\Vantix\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A line without a macro and with an already doubled backslash precedes each case. The byte
    // comparison shows it passes through untouched, and REGEDIT stores it as x\y.
    const std::string before = kHeader + "\"Before\"=\"x\\\\y\"\r\n";
    // Each case rewrites the whole file, so the cases do not build on one another. Their values
    // all land in the same key, though.
    WriteBytes(kRegFile, before + c.line);
    EXPECT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
    EXPECT_EQ(ReadBytes(kRegFile), before + c.expected);
  }
  // Checked after the loop: Path, Dll and Both come from different cases and all stay in the key.
  // REGEDIT turns each doubled backslash back into one.
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"Path"), L"C:\\Vantix\\bin");
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"Dll"), L"C:\\Windows\\System32\\x.dll");
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"Both"),
            L"C:\\Vantix;C:\\Windows\\System32");
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"Before"), L"x\\y");
  // Each apply writes one success line, so the count equals the number of cases.
  EXPECT_EQ(
      LogCount("ZELINPLG: Registry file C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.reg, successfully processed"),
      std::size(cases));
}

TEST_F(RegistryFiles, AFileWithoutMacrosIsWrittenBackUnchanged) {
  // Mixed line ends, a hex value continued with a trailing backslash, and a comment with bytes
  // outside ASCII. Without a macro, none of them may change.
  const std::string file =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zel\\Sub]\r\n\"v\"=hex:01,02,\\\n  03\r\n;\xE9t\xE9\r\n";
  WriteBytes(kRegFile, file);
  EXPECT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kUpdate)) << LogText();
  // Byte for byte the same file, so a rewrite that found no macro changes neither line ends nor
  // encoding.
  EXPECT_EQ(ReadBytes(kRegFile), file);
  EXPECT_TRUE(KeyExists(pf::kHkeyCurrentUser, L"Software\\Zel\\Sub"));
}

TEST_F(RegistryFiles, Utf16FilesAreRewrittenAsUtf16) {
  const std::wstring body =
      L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zel]\r\n";
  WriteBytes(kRegFile, Utf16File(body + L"\"Path\"=\"%VANTIX%\\bin\"\r\n\"N\u00e4me\"=\"\u20ac\"\r\n"));
  EXPECT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
  // The rewrite stays UTF-16, keeps the non-ASCII value name and data, and doubles only the
  // backslashes of the macro line.
  EXPECT_EQ(ReadBytes(kRegFile),
            Utf16File(body + L"\"Path\"=\"C:\\\\Vantix\\\\bin\"\r\n\"N\u00e4me\"=\"\u20ac\"\r\n"));
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"Path"), L"C:\\Vantix\\bin");
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"N\u00e4me"), L"\u20ac");
}

TEST_F(RegistryFiles, DoubleByteCharactersKeepTheirBackslashAndBracketBytes) {
  // Code page 932: U+8868 is 95 5C, U+30BC is 83 5B; neither holds a backslash or a bracket.
  if (!SetAnsiCodePage(L"932")) GTEST_SKIP() << zel::test::kOtherCodePage;
  const std::string hyo = "\x95\x5C", ze = "\x83\x5B";
  // Read byte by byte, the 0x5C trail byte of hyo would pass for a backslash and the 0x5B trail
  // byte of ze for a bracket. The expected output leaves both single while doubling the real
  // backslash of the expansion.
  WriteBytes(kRegFile, "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\" + ze + "]\r\n\"" + hyo + "\"=\"" + hyo +
                           "%VANTIX%\"\r\n");
  EXPECT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
  EXPECT_EQ(ReadBytes(kRegFile), "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\" + ze + "]\r\n\"" + hyo +
                                     "\"=\"" + hyo + "C:\\\\Vantix\"\r\n");
  // The registry receives the two characters decoded from code page 932, with the expansion's
  // single backslash.
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\\u30BC", L"\u8868"), L"\u8868C:\\Vantix");

  // As for a plug-in installed before the tool kept a list of what its files added: the file's
  // removal form is what takes the values back.
  ASSERT_EQ(zel::plugin::ForgetOwnedRegistry(L"VENDOR.TOOL", L"tool.reg"), 0u);
  // In the removal form the key header gains a leading '-' and the value line is commented out
  // with ';'. Deleting the key takes the value with it.
  plugin_->RemovePreviousValues(L"tool.reg");
  EXPECT_EQ(ReadBytes(kRegFile), "REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software\\" + ze + "]\r\n;\"" + hyo +
                                     "\"=\"" + hyo + "C:\\\\Vantix\"\r\n");
  EXPECT_FALSE(KeyExists(pf::kHkeyCurrentUser, L"Software\\\u30BC"));
  EXPECT_TRUE(Logged("ZELINPLG: Previous values from C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.reg removed"))
      << LogText();
}

TEST_F(RegistryFiles, ALongLineIsHandledWhole) {
  // The macro straddles the 511th character, where a line read in pieces would be cut.
  const std::string filler(500, 'x');
  // `"Long"="` is 8 characters and the 500 x fill places 9 to 508, so the backslash is the 509th
  // character and %VANTIX% takes places 510 to 517.
  WriteBytes(kRegFile, kHeader + "\"Long\"=\"" + filler + "\\%VANTIX%\\bin\"\r\n");
  EXPECT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
  EXPECT_EQ(ReadBytes(kRegFile), kHeader + "\"Long\"=\"" + filler + "\\\\C:\\\\Vantix\\\\bin\"\r\n");
  EXPECT_EQ(StringValue(pf::kHkeyCurrentUser, L"Software\\Zel", L"Long"),
            std::wstring(500, L'x') + L"\\C:\\Vantix\\bin");
}

TEST_F(RegistryFiles, EveryOutcomeOfAnApplyHasItsLogLine) {
  struct Case {
    const char* name;
    std::optional<std::string> file; // none: missing
    pf::ErrorCode startError;
    Use use;
    bool result;
    std::string logged;
    std::uint32_t starts;
  };
  const std::string path = "C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.reg";
  // A missing file is never handed to REGEDIT, so it has 0 starts. A start failure is logged with
  // its code on install but with a different line on update. When REGEDIT starts and exits with 1,
  // whether for a bad dword or for a file without a REGEDIT header, the apply fails.
  const Case cases[] = {
      {"missing file", std::nullopt, 0, Use::kInstall, false,
       "The registry file: " + path + ", cannot be processed", 0},
      {"REGEDIT cannot start (install)", kHeader, 2, Use::kInstall, false,
       "Registry file " + path + " cannot be processed successfully rc=2", 1},
      {"REGEDIT cannot start (update)", kHeader, 5, Use::kUpdate, false,
       "Unable to process " + path + " file", 1},
      {"imported", kHeader, 0, Use::kUpdate, true, "Registry file " + path + ", successfully processed", 1},
      // REGEDIT ran but could not import a line: that is no success.
      {"REGEDIT reports a failure", kHeader + "\"bad\"=dword:xyz\r\n", 0, Use::kInstall, false,
       "Registry file " + path + " was not imported completely: REGEDIT ended with exit code 1", 1},
      {"not a registry file", std::string("text\r\n"), 0, Use::kInstall, false,
       "Registry file " + path + " was not imported completely: REGEDIT ended with exit code 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // File and log are removed each round, so the missing-file case finds nothing and the single
    // line counted belongs to this case.
    std::filesystem::remove(Host(kRegFile));
    std::filesystem::remove(Host(g_strLogFile));
    if (c.file) WriteBytes(kRegFile, *c.file);
    // A new FaultPlatform over Base() for each case, so its shellExecute count starts from zero.
    pf::FaultPlatform faults(Base());
    // The rule makes shellExecute of REGEDIT.EXE return the case's start error. A start error of 0
    // adds no rule.
    if (c.startError) faults.AddRule({L"shellExecute", L"REGEDIT.EXE", 0, c.startError});
    pf::PlatformOverride use(faults);
    EXPECT_EQ(plugin_->ApplyRegistryFile(kRegFile, c.use), c.result);
    EXPECT_EQ(faults.Calls(L"shellExecute"), c.starts);
    // Every outcome writes exactly one tool line.
    EXPECT_EQ(LogCount("ZELINPLG: "), 1u) << LogText();
    EXPECT_TRUE(Logged("ZELINPLG: " + c.logged)) << LogText();
  }
}

// A platform on which every file exists and no registry file can be opened.
class EverythingExists : public pf::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  std::uint32_t starts = 0;
  // Every path reads as a normal existing file, so no call stops at an existence check.
  pf::ErrorCode getFileAttributes(const std::wstring&, std::uint32_t& attributes) override {
    attributes = pf::kAttrNormal;
    return 0;
  }
  pf::ErrorCode openFile(const std::wstring& path, pf::FileMode mode,
                         std::unique_ptr<pf::OpenFile>& file) override {
    // Any path ending in .reg fails to open with 5, so the check of the file's content cannot read
    // it.
    if (path.ends_with(L".reg")) return 5;
    return ProxyPlatform::openFile(path, mode, file);
  }
  // Counts each launch and fails it with 2, so starts shows whether REGEDIT was asked to run at
  // all.
  pf::ErrorCode shellExecute(const std::wstring&, const std::wstring&, const std::wstring&,
                             pf::ProcessHandle&) override {
    ++starts;
    return 2;
  }
};

TEST_F(RegistryFiles, AFileNameWithAQuoteNeverReachesTheCommandLine) {
  // The quote would end REGEDIT's argument and make "C:\other.reg" a file of its own to import.
  EverythingExists platform(Base());
  pf::PlatformOverride use(platform);
  // The name holds two quotes and a second .reg path. The file can't be read, and the apply fails
  // before any launch.
  EXPECT_FALSE(plugin_->ApplyRegistryFile(kPluginDir + L"\\a\" C:\\other.reg \"b.reg", Use::kInstall));
  EXPECT_EQ(platform.starts, 0u);
  EXPECT_TRUE(Logged("cannot be read to be checked, rc= 5; nothing of it is imported")) << LogText();
  // Where the file can be read, the name is still refused before REGEDIT starts.
  WriteBytes(kPluginDir + L"\\ok.reg", kHeader);
  // Any path containing a quote is opened as ok.reg, which holds just kHeader. The content check
  // then passes, and only the name itself can stop the launch.
  class QuotedNameReadable : public EverythingExists {
  public:
    using EverythingExists::EverythingExists;
    pf::ErrorCode openFile(const std::wstring& path, pf::FileMode mode,
                           std::unique_ptr<pf::OpenFile>& file) override {
      const std::wstring ok = kPluginDir + L"\\ok.reg";
      return ProxyPlatform::openFile(path.find(L'"') == std::wstring::npos ? path : ok, mode, file);
    }
  } readable(Base());
  pf::PlatformOverride useReadable(readable);
  // The content check passes this time, yet starts stays 0: the name is refused before REGEDIT
  // starts, with rc=123 in the log.
  EXPECT_FALSE(plugin_->ApplyRegistryFile(kPluginDir + L"\\a\" C:\\other.reg \"b.reg", Use::kInstall));
  EXPECT_EQ(readable.starts, 0u);
  EXPECT_TRUE(Logged("cannot be processed successfully rc=123")) << LogText();
}

// --- removal ---

const std::string kHklmPlugins = "HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_"
                                 "Installable_Components\\Halden "
                                 "Stratos\\Plugins";

TEST_F(RegistryFiles, RemovalTakesBackExactlyWhatTheImportAdded) {
  // The client key gets InstallPath, and Shared gets a value of someone else's. Both plug-in
  // records get Installed, so the removal can be shown to leave what the import did not add.
  SetString(kVantixKey, L"InstallPath", kInstallPath);
  SetString(L"Software\\Shared", L"Theirs", L"1");
  SetString(kPluginRoot + L"\\OTHER.TOOL", L"Installed", L"1");
  SetString(kPluginRoot + L"\\VENDOR.TOOL", L"Installed", L"1");
  InstallPart(L"Halden Stratos Feature 01");
  // The file creates the tree Vendor\Tool and adds ToolSetting to the client key under a lowercase
  // spelling. It also adds Mine to Shared, creates an Extra subkey below the plug-in's own record,
  // and sets the default value of the Feature 01 component key.
  WriteBytes(kRegFile, "REGEDIT4\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n"
                       "\"Dir\"=\"%VANTIX%\\tool\"\r\n"
                       "\"Bin\"=hex:01,\\\r\n  02\r\n"
                       "; the client's key: a new value\r\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\norvik\\Vantix\\CurrentVersion]\r\n"
                       "\"ToolSetting\"=\"on\"\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Shared]\r\n"
                       "\"Mine\"=\"1\"\r\n"
                       "[" +
                           kHklmPlugins +
                           "\\VENDOR.TOOL\\Extra]\r\n"
                           "\"E\"=dword:1\r\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\"
                           "Selectively_Installable_Components\\Halden Stratos Feature 01]\r\n"
                           "@=\"x\"\r\n");
  ASSERT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
  ASSERT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"ToolSetting"), L"on");
  ASSERT_EQ(StringValue(pf::kHkeyLocalMachine, L"Software\\Vendor\\Tool", L"Dir"), L"C:\\Vantix\\tool");
  // Keys lists what the import created: Vendor\Tool, and Extra below the plug-in's own record.
  // Parents lists Software\Vendor, which was made only on the way to Tool. Values lists, in file
  // order, what was added to keys that already existed, the last being the default value with an
  // empty name.
  const std::vector<zel::plugin::OwnedRegistry> owned = Owned();
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].file, L"tool.reg");
  const std::wstring lm = L"HKEY_LOCAL_MACHINE\\";
  EXPECT_EQ(owned[0].keys, (std::vector<std::wstring>{lm + L"Software\\Vendor\\Tool",
                                                      lm + kPluginRoot + L"\\VENDOR.TOOL\\Extra"}));
  EXPECT_EQ(owned[0].parents, std::vector<std::wstring>{lm + L"Software\\Vendor"});
  ASSERT_EQ(owned[0].values.size(), 3u);
  EXPECT_EQ(owned[0].values[0].name, L"ToolSetting");
  EXPECT_EQ(owned[0].values[1].name, L"Mine");
  EXPECT_EQ(owned[0].values[2].key, lm + kComponentsKey + L"\\Halden Stratos Feature 01");
  EXPECT_EQ(owned[0].values[2].name, L"");

  // The file itself is not needed: the list says what to take back.
  std::filesystem::remove(Host(kRegFile));
  plugin_->RemovePreviousValues(L"tool.reg");

  EXPECT_TRUE(Logged("ZELINPLG: Previous values from C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.reg removed"))
      << LogText();
  // Software\Vendor is gone with its subtree, since it was in parents.
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, L"Software\\Vendor"));
  // Everything the import did not add stays, including both plug-ins' Installed values and
  // Shared's Theirs.
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"SourceInstallMRI"), L"MRI2924");
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"InstallPath"), kInstallPath);
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"ToolSetting"), std::nullopt);
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, L"Software\\Shared", L"Theirs"), L"1");
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, L"Software\\Shared", L"Mine"), std::nullopt);
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kPluginRoot + L"\\OTHER.TOOL", L"Installed"), L"1");
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kPluginRoot + L"\\VENDOR.TOOL", L"Installed"), L"1");
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, kPluginRoot + L"\\VENDOR.TOOL\\Extra"));
  // The component key stays, since it existed before; only the default value the import gave it is
  // gone.
  EXPECT_TRUE(KeyExists(pf::kHkeyLocalMachine, kComponentsKey + L"\\Halden Stratos Feature 01"));
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kComponentsKey + L"\\Halden Stratos Feature 01", L""),
            std::nullopt);
  // The removal also clears this file's entry in the list.
  EXPECT_TRUE(Owned().empty());
}

TEST_F(RegistryFiles, AReimportKeepsWhatTheFirstImportAddedAndMayChangeIt) {
  const std::string file =
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion]\r\n"
      "\"ToolSetting\"=\"on\"\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n\"v\"=\"1\"\r\n";
  WriteBytes(kRegFile, file);
  ASSERT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
  // A repair imports the file again over what it set: its own value of a protected key is its own.
  WriteBytes(kRegFile, file);
  ASSERT_TRUE(plugin_->ApplyRegistryFile(kRegFile, Use::kInstall)) << LogText();
  const auto owned = Owned();
  ASSERT_EQ(owned.size(), 1u);
  // The second import adds nothing for what the first had set. Only Vendor\Tool stays listed as a
  // key, and ToolSetting stays the one listed value.
  EXPECT_EQ(owned[0].keys, std::vector<std::wstring>{L"HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool"});
  ASSERT_EQ(owned[0].values.size(), 1u);
  plugin_->RemovePreviousValues(L"tool.reg");
  // The removal still takes back ToolSetting, the value the first import added to the client key.
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"ToolSetting"), std::nullopt);
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, L"Software\\Vendor\\Tool"));
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"SourceInstallMRI"), L"MRI2924");
}

TEST_F(RegistryFiles, AMissingSharedKeyIsNotCreatedAndASecondRemovalAddsASecondMinus) {
  // Tool exists beforehand, and nothing is imported through ApplyRegistryFile, so there is no list
  // and the removal works from the file.
  CreateKey(L"Software\\Vendor\\Tool");
  const std::string file = "REGEDIT4\r\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n\"v\"=\"1\"\r\n"
                           "[" +
                           kHklmPlugins + "\\GONE.TOOL]\r\n\"x\"=\"1\"\r\n";
  WriteBytes(kRegFile, file);
  plugin_->RemovePreviousValues(L"tool.reg");
  // The own key's header gains '-' and its value line is commented out. The GONE.TOOL header lies
  // under the plug-ins key and is commented out whole, so REGEDIT neither deletes nor creates that
  // key.
  const std::string removal = "REGEDIT4\r\n"
                              "[-HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n;\"v\"=\"1\"\r\n"
                              ";[" +
                              kHklmPlugins + "\\GONE.TOOL]\r\n;\"x\"=\"1\"\r\n";
  EXPECT_EQ(ReadBytes(kRegFile), removal);
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, L"Software\\Vendor\\Tool"));
  // The missing GONE.TOOL key is still absent after the import.
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, kPluginRoot + L"\\GONE.TOOL"));
  // One removal, one "removed" line.
  EXPECT_EQ(LogCount("removed"), 1u) << LogText();

  // The file already holds the removal form; REGEDIT cannot read "[--" headers and says so.
  plugin_->RemovePreviousValues(L"tool.reg");
  // Each header gains one more '-' on every removal, even inside a comment: "[-" becomes "[--",
  // and ";[" becomes ";[-".
  EXPECT_EQ(ReadBytes(kRegFile), "REGEDIT4\r\n"
                                 "[--HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n;\"v\"=\"1\"\r\n"
                                 ";[-" +
                                     kHklmPlugins + "\\GONE.TOOL]\r\n;\"x\"=\"1\"\r\n");
  EXPECT_TRUE(
      Logged("ZELINPLG: Previous values from C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.reg were not removed "
             "completely: REGEDIT ended with exit code 1"))
      << LogText();
  // Software\Vendor remains: without a list no parents are known, and only the Tool key was
  // deleted.
  EXPECT_TRUE(KeyExists(pf::kHkeyLocalMachine, L"Software\\Vendor"));
}

TEST_F(RegistryFiles, Utf16RemovalFiles) {
  // ToolSetting exists before, and there is no list, so nothing shows whether the value belongs to
  // the plug-in.
  SetString(kVantixKey, L"ToolSetting", L"on");
  CreateKey(L"Software\\Vendor\\Tool");
  const std::wstring head = L"Windows Registry Editor Version 5.00\r\n\r\n";
  WriteBytes(kRegFile,
             Utf16File(head + L"[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n\"\u20ac\"=\"1\"\r\n"
                              L"[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion]\r\n"
                              L"\"ToolSetting\"=\"on\"\r\n\"Q\\\"\u00e9\"=\"x\"\r\n"));
  plugin_->RemovePreviousValues(L"tool.reg");
  // The own key's header gains '-'. The client key keeps its header, but both of its value lines
  // are commented out, the one with an escaped quote in its name included.
  EXPECT_EQ(ReadBytes(kRegFile),
            Utf16File(head + L"[-HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool]\r\n;\"\u20ac\"=\"1\"\r\n"
                             L"[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion]\r\n"
                             L";\"ToolSetting\"=\"on\"\r\n;\"Q\\\"\u00e9\"=\"x\"\r\n"));
  EXPECT_TRUE(Logged("Previous values from")) << LogText();
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, L"Software\\Vendor\\Tool"));
  // Without a list of what the plug-in added, nothing tells whose a protected key's value is.
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"ToolSetting"), L"on");
  EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"SourceInstallMRI"), L"MRI2924");
}

TEST_F(RegistryFiles, EveryOutcomeOfARemovalHasItsLogLine) {
  struct Case {
    const char* name;
    std::optional<std::string> file; // none: missing
    pf::FaultPlatform::Rule fault;
    std::string logged;
    std::uint32_t starts;
  };
  // The path as requested, with the extension in capitals.
  const std::string path = "C:\\Vantix\\Plugins\\VENDOR.TOOL\\tool.REG";
  const std::string file = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Zel]\r\n\"v\"=\"1\"\r\n";
  const Case cases[] = {
      {"missing file", std::nullopt, {}, "No .reg file found on C:\\Vantix\\Plugins\\VENDOR.TOOL", 0},
      {"existence test fails",
       file,
       {L"getFileAttributes", L"*", 0, 5},
       "The Tool.reg file cannot be processed",
       1},
      {"REGEDIT cannot start",
       file,
       {L"shellExecute", L"*", 0, 2},
       "Unable to remove previous values from " + path,
       1},
      {"REGEDIT reports a failure",
       std::string("[HKEY_CURRENT_USER\\Software\\Zel]\r\n"),
       {},
       "Previous values from " + path + " were not removed completely: REGEDIT ended with exit code 1",
       1},
      {"removed", file, {}, "Previous values from " + path + " removed", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file on disk is Tool.reg while the removal asks for tool.REG. The cases that expect the
    // file to be found show the lookup ignores this case difference.
    std::filesystem::remove(Host(kPluginDir + L"\\Tool.reg"));
    std::filesystem::remove(Host(g_strLogFile));
    if (c.file) WriteBytes(kPluginDir + L"\\Tool.reg", *c.file);
    pf::FaultPlatform faults(Base());
    // A default Rule has an empty operation, so those cases add no fault.
    if (!c.fault.operation.empty()) faults.AddRule(c.fault);
    pf::PlatformOverride use(faults);
    plugin_->RemovePreviousValues(L"tool.REG");
    // Only the missing file keeps REGEDIT from being launched. Every other case, the one whose
    // existence test fails included, expects one launch.
    EXPECT_EQ(faults.Calls(L"shellExecute"), c.starts);
    EXPECT_TRUE(Logged("ZELINPLG: " + c.logged)) << LogText();
  }
}

TEST(SharedRegistryKeys, AreJudgedAsRegeditReadsTheHeader) {
  const std::wstring root = L"HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion";
  const std::wstring plugins = root + L"\\Selectively_Installable_Components\\Halden Stratos\\Plugins";
  struct Case {
    std::wstring header;
    bool shared;
  };
  // Registry roots and the keys the cases list below them count as shared, regardless of letter
  // case, the HKLM short form or a trailing backslash. So do other plug-ins' records and the
  // classes trees. The plug-in's own record key is shared, but a subkey below it is not. Unrelated
  // vendor keys, a literal "..", a name with a trailing blank and the listed Run key are the
  // plug-in's own. A header with an unknown root, or one starting with '-', is not shared.
  const Case cases[] = {
      {L"HKEY_LOCAL_MACHINE", true},
      {L"HKEY_CURRENT_USER\\", true},
      {L"HKEY_LOCAL_MACHINE\\Software", true},
      {L"hkey_local_machine\\SOFTWARE\\\\", true}, // the reader and the registry drop one backslash each
      {L"HKEY_LOCAL_MACHINE\\Software\\Norvik", true},
      {root, true},
      {L"HKLM\\software\\norvik\\vantix\\currentversion", true},
      {root + L"\\", true},
      {root + L"\\Selectively_Installable_Components", true},
      {root + L"\\Selectively_Installable_Components\\Halden Stratos Feature 01", true},
      {root + L"\\Selectively_Installable_Components\\Halden Stratos", true},
      {plugins, true},
      {plugins + L"\\OTHER.TOOL", true},
      {plugins + L"\\other.tool\\Programs", true},
      {root + L"\\Install", true},
      {L"HKEY_CLASSES_ROOT", true},
      {L"HKEY_LOCAL_MACHINE\\Software\\Classes", true},
      {L"HKEY_CURRENT_CONFIG", true},
      {L"HKEY_LOCAL_MACHINE\\System", true},
      {L"HKEY_CURRENT_USER\\Software", true},
      {L"HKEY_CURRENT_USER\\Software\\Norvik\\Vantix Lumen\\CurrentVersion", true},
      {L"HKEY_LOCAL_MACHINE\\Hardware", true},
      {L"HKEY_CURRENT_USER\\Software\\Classes", true},
      {L"HKEY_LOCAL_MACHINE\\Software\\\\Norvik", true}, // a path the registry refuses stays a header
      // The plug-in's own keys.
      // The plug-in's own record holds the tool's list of what it added.
      {plugins + L"\\VENDOR.TOOL", true},
      {plugins + L"\\vendor.tool\\Extra", false},
      {root + L"\\ToolSettings", false},
      {L"HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool", false},
      {L"HKEY_LOCAL_MACHINE\\Software\\Norvik\\..", false}, // ".." is a key name like any other
      {root + L" ", false},                                 // a trailing blank is part of the name
      {L"HKEY_CLASSES_ROOT\\.tool", true},                  // the file classes are a protected tree
      {L"HKEY_CURRENT_USER\\Software\\Classes\\.tool", true},
      {L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", true},
      {L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help", true},
      {L"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Nls\\CodePage", true},
      {root + L"\\Plug-in Installer", true},
      {L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", false},
      {L"HKEY_CURRENT_USER\\Software\\Vendor", false},
      {L"HKEY_CURRENT_USERS\\Software", false}, // no root: REGEDIT touches nothing
      {L"-HKEY_LOCAL_MACHINE\\Software", false},
  };
  // The identifier is matched regardless of case: "vendor.tool\Extra" counts as the plug-in's own
  // subkey.
  for (const Case& c : cases)
    EXPECT_EQ(zel::plugin::IsSharedKey(c.header, L"VENDOR.TOOL"), c.shared) << Utf8(c.header);
}

} // namespace
} // namespace plugin_test
