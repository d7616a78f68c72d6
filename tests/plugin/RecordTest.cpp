// The registry record of an installed plug-in: what WriteRegistryRecord writes and in which order,
// what ReadRegistryRecord and the two questions read back, the checks of the values that become
// paths, the translated texts from the plug-in's name library, and zelpreviousplugins.ini.
#include <map>
#include <vector>

#include "platform/ProxyPlatform.h"
#include "support/CinReg.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

// kSz and kDw are the registry type codes that every expected table compares a recorded or queried
// value's type against.
constexpr std::uint32_t kSz = pf::kRegSz;
constexpr std::uint32_t kDw = pf::kRegDword;
// Each record key in these tests is this root, a backslash and the plug-in identifier, as Key()
// builds it.
const std::wstring kRecordRoot = CinReg::kPluginRoot;

// The platform of the test machine with a fixed clock (12/04/26 13:41:07), recording every value
// the registry is given, in order.
class RecordingPlatform : public pf::ProxyPlatform {
public:
  // One intercepted regSetValue call, holding the value name, the registry type and the raw bytes.
  // It is kept even when the write is made to fail.
  struct Write {
    std::wstring name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  };
  using ProxyPlatform::ProxyPlatform;
  // The call is appended before anything else, so a write that fails still shows in writes. The
  // failing name returns 5 without reaching the base platform, so that value never lands in the
  // registry. Every other value goes through unchanged.
  pf::ErrorCode regSetValue(pf::RegKey key, const std::wstring& name, std::uint32_t type,
                            const std::vector<std::uint8_t>& data) override {
    writes.push_back({name, type, data});
    if (name == failing) return 5;
    return ProxyPlatform::regSetValue(key, name, type, data);
  }
  // A fixed clock, so the InstallDate and InstallTime texts of the record can be predicted.
  // TheRecordHoldsThePluginsValues expects exactly the texts formatted from these fields.
  pf::LocalTime localTime() override { return {2026, 12, 4, 13, 41, 7}; }
  // This list grows for the fixture's whole life. A test that checks order clears it first, so
  // earlier registry work does not count.
  std::vector<Write> writes;
  // A test sets this to the one value name whose write should fail. It is matched by exact,
  // case-sensitive std::wstring equality.
  std::wstring failing; // a value whose write fails with 5
};

// Assembles a REG_DWORD's four bytes little-endian: bytes 01 02 00 00 give 0x0201, which is 513.
// Fewer than four bytes give 0xDEADBEEF instead of reading past the end. d[3] is widened to 32
// bits before the shift by 24, because as a promoted int a byte of 0x80 or more shifted that far
// would overflow.
std::uint32_t DwordOf(const std::vector<std::uint8_t>& d) {
  return d.size() < 4 ? 0xDEADBEEF : d[0] | d[1] << 8 | d[2] << 16 | static_cast<std::uint32_t>(d[3]) << 24;
}
// Decodes REG_SZ data as UTF-16LE and cuts it at the first NUL, since stored strings carry their
// terminator. With no NUL, find gives npos and substr keeps the whole text.
std::wstring TextOf(const std::vector<std::uint8_t>& d) {
  std::wstring text = zel::text::FromUtf16Le(d.data(), d.size());
  return text.substr(0, text.find(L'\0'));
}

// One value as `reg query` shows it: its type and its text or number.
struct Value {
  // Query always fills type. It fills text only for values that are not DWORDs and dword only for
  // DWORDs, leaving the other at its default so that a table can compare all three fields.
  std::uint32_t type = 0;
  std::wstring text;
  std::uint32_t dword = 0;
};

// Each line here becomes a record value that TheRecordHoldsThePluginsValues expects. NameResID 1
// and DescriptionResID 2 select texts from the sample name library. Version 3 and FixLevel 2
// become CurrentVersion and CurrentFixLevel, and Wait=N becomes a Wait of 0.
constexpr const char* kLedgerSetup =
    "[Plugin Info]\r\nVendorID=NORVIK.LEDGER\r\nName=Ledger Views\r\n"
    "Description=Views of the host's accounting ledgers.\r\n"
    "NameDLL=ledgernm.dll\r\nNameResID=1\r\nDescriptionDLL=ledgernm.dll\r\nDescriptionResID=2\r\n"
    "SupportLumen=YES\r\nJavaPlugin=YES\r\nEclipseHelp=YES\r\n"
    "LumenMinRelease=V6R1M0\r\nLumenMaxRelease=V7R9M9\r\nVersion=3\r\n"
    "[Eclipse]\r\nEclipseDirName=com.norvik.ledger.help\r\nEclipseZipFile=ledgerhelp.zip\r\n"
    "[Dependencies]\r\nHalden_Stratos=1\r\nHalden_Vantix_Lumen=1,2\r\n"
    "[Service]\r\nFixLevel=2\r\n"
    "[UninstallProgram]\r\nProgram=ledgunin.exe\r\nCmdLine=/remove\r\nWait=N\r\n";

// Every test of this fixture runs on RecordingPlatform, so the clock is fixed and all registry
// writes made through pf::Sys() are recorded.
class RecordTest : public PluginTest {
protected:
  static constexpr const wchar_t* kId = L"NORVIK.LEDGER";
  // The directory under the install path where an install places the plug-in. It is passed to
  // WriteRegistryRecord and expected back as InstallPath and as the uninstall Path.
  static std::wstring PluginDir(const std::wstring& id = kId) { return kInstallPath + L"\\Plugins\\" + id; }
  // The path of a plug-in's record relative to HKEY_LOCAL_MACHINE, which is how Query and
  // KeyExists open it.
  static std::wstring Key(const std::wstring& id = kId) { return kRecordRoot + L"\\" + id; }

  // A plug-in read from its SETUP.INI in C:\Src\<id> (with the client's language MRI2924), whose
  // SETUP.INI is also in its install directory, as after the copies of an install.
  std::unique_ptr<zelPlugin> ReadPlugin(const std::wstring& id, const std::string& setup) {
    auto plugin = MakePlugin(id, setup);
    // The source gets an MRI2924 language directory before the descriptor is read. The
    // name-library tests expect MRI2924 to count as one of the plug-in's languages.
    AddLanguage(id, L"MRI2924", "Version=3\r\n");
    plugin->ReadSetupIni();
    WriteBytes(PluginDir(id) + L"\\SETUP.INI", setup);
    return plugin;
  }
  // The sample plug-in's real name library, built from resources/samples, where the install
  // lays it down: the client's install path, language directory, plug-in directory.
  void InstallSampleNameLibrary(const std::wstring& windowsPath) {
    // copy_file does not create directories, so the language and plug-in directories are made
    // first. overwrite_existing lets a loop install the library again over an earlier copy without
    // copy_file throwing.
    fs::create_directories(Host(windowsPath).parent_path());
    fs::copy_file(fs::path(ZEL_BIN_DIR) / "samples" / "NORVIK.LEDGER" / "MRI2924" / "ledgernm.dll",
                  Host(windowsPath), fs::copy_options::overwrite_existing);
  }
  // The library's place in language MRI2924. AMissingNameLibraryNeverTakesTheToolsOwnStrings
  // expects the same layout in its log line.
  static std::wstring LibraryInLanguage(const std::wstring& id = kId) {
    return kInstallPath + L"\\MRI2924\\" + id + L"\\ledgernm.dll";
  }

  // Every value of HKLM\<path>, as `reg query` lists them.
  std::map<std::wstring, Value> Query(const std::wstring& path) {
    // An empty map is returned when the key can't be opened, so an absent record and a record
    // without values look alike here. KeyExists tells them apart.
    std::map<std::wstring, Value> values;
    pf::RegKey key = 0;
    if (pf::Sys().regOpenKey(pf::kHkeyLocalMachine, path, pf::kKeyRead, key) != 0) return values;
    std::wstring name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    // Enumerates by index until regEnumValue returns non-zero, which ends the loop one past the
    // last value. A map keyed by name keeps no write order, so order is checked through the
    // recorder instead.
    for (std::uint32_t i = 0; pf::Sys().regEnumValue(key, i, name, type, data) == 0; ++i) {
      values[name] = {type, type == kDw ? L"" : TextOf(data), type == kDw ? DwordOf(data) : 0};
    }
    // EXPECT rather than ASSERT, so a failed close is reported while the values already read are
    // still returned.
    EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
    return values;
  }
  bool KeyExists(const std::wstring& path) {
    pf::RegKey key = 0;
    if (pf::Sys().regOpenKey(pf::kHkeyLocalMachine, path, pf::kKeyRead, key) != 0) return false;
    EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
    return true;
  }
  // The value is stored as four little-endian bytes, the layout DwordOf reads back. The ASSERT on
  // the create returns from this void helper at once, so no write is tried on a key that did not
  // open.
  void SetDword(pf::RegKey hive, const std::wstring& path, const std::wstring& name, std::uint32_t value) {
    pf::RegKey key = 0;
    ASSERT_EQ(pf::Sys().regCreateKey(hive, path, pf::kKeyAllAccess, key), 0u);
    const std::vector<std::uint8_t> data = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    EXPECT_EQ(pf::Sys().regSetValue(key, name, kDw, data), 0u);
    EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
  }
  void SetUserLanguage(const std::wstring& language) {
    pf::RegKey key = 0;
    ASSERT_EQ(pf::Sys().regCreateKey(pf::kHkeyCurrentUser, std::wstring(CinReg::kCurrentUserBase) + L"\\NLS",
                                     pf::kKeyAllAccess, key),
              0u);
    // A two-byte NUL is appended after the UTF-16LE text as the REG_SZ terminator. An empty
    // language gives just the terminator.
    std::vector<std::uint8_t> data = zel::text::ToUtf16Le(language);
    data.insert(data.end(), {0, 0});
    EXPECT_EQ(pf::Sys().regSetValue(key, L"National Language Version", kSz, data), 0u);
    EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
  }
  // A record as the install writes it, with the values that become paths as given.
  void WriteRecord(const std::wstring& id, const std::wstring& installPath, const std::wstring& eclipseDir,
                   bool eclipseHelp) {
    // Only these four values are written. Each path-check case therefore differs from a clean
    // record only in what it passes.
    SetDword(pf::kHkeyLocalMachine, Key(id), L"Installed", 1);
    SetString(Key(id), L"InstallPath", installPath);
    SetDword(pf::kHkeyLocalMachine, Key(id), L"EclipseHelp", eclipseHelp ? 1 : 0);
    SetString(Key(id), L"EclipseDirName", eclipseDir);
  }

  // recorder_ is declared before override_, so it is constructed first and destroyed last. It
  // therefore exists for as long as override_ routes the platform to it.
  RecordingPlatform recorder_{Base()};
  pf::PlatformOverride override_{recorder_};
};

TEST_F(RecordTest, WritesEveryValueInOrderWithInstalledZeroFirstAndOneLast) {
  InstallSampleNameLibrary(LibraryInLanguage());
  auto plugin = ReadPlugin(kId, kLedgerSetup);
  // Drops whatever registry writes the setup steps made, so the count and order below cover
  // WriteRegistryRecord alone.
  recorder_.writes.clear();
  plugin->WriteRegistryRecord(PluginDir());

  // Installed appears twice, first and last: the record holds 0 while its other values are written
  // and becomes 1 only after all of them. The two checks at the end confirm this. The dependency
  // values come in the opposite order to their lines in the descriptor.
  const std::vector<std::pair<std::wstring, std::uint32_t>> expected = {
      {L"Installed", kDw},
      {L"Name", kSz},
      {L"Description", kSz},
      {L"NameDLL", kSz},
      {L"NameResID", kDw},
      {L"DescriptionDLL", kSz},
      {L"DescriptionResID", kDw},
      {L"TranslatedName", kSz},
      {L"TranslatedDescription", kSz},
      {L"InstallDate", kSz},
      {L"InstallTime", kSz},
      {L"LumenMinRelease", kSz},
      {L"LumenMaxRelease", kSz},
      {L"Operation", kDw},
      {L"CurrentVersion", kDw},
      {L"CurrentFixLevel", kDw},
      {L"InstallPath", kSz},
      {L"InstallSource", kSz},
      {L"InUseCount", kDw},
      {L"SupportLumen", kDw},
      {L"UsesJava", kDw},
      {L"Visible", kDw},
      {L"Halden_Vantix_Lumen", kSz},
      {L"Halden_Stratos", kSz},
      // the Programs\UninstallProgram subkey
      {L"Program", kSz},
      {L"Path", kSz},
      {L"CmdLine", kSz},
      {L"Wait", kDw},
      {L"CheckReturnCode", kDw},
      {L"EclipseHelp", kDw},
      {L"EclipseDirName", kSz},
      {L"Installed", kDw}};
  // The ASSERT on the count stops the test before the indexed loop could run past either vector.
  ASSERT_EQ(recorder_.writes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(recorder_.writes[i].name, expected[i].first) << "write " << i;
    EXPECT_EQ(recorder_.writes[i].type, expected[i].second) << Utf8(expected[i].first);
  }
  EXPECT_EQ(DwordOf(recorder_.writes.front().data), 0u);
  EXPECT_EQ(DwordOf(recorder_.writes.back().data), 1u);
}

TEST_F(RecordTest, TheRecordHoldsThePluginsValues) {
  InstallSampleNameLibrary(LibraryInLanguage());
  auto plugin = ReadPlugin(kId, kLedgerSetup);
  // No InstallPath is set for this plug-in, so the record's InstallPath is written empty, as its
  // row expects.
  plugin->WriteRegistryRecord(PluginDir());

  struct Row {
    const wchar_t* name;
    std::uint32_t type;
    const wchar_t* text;
    std::uint32_t dword;
  };
  const Row rows[] = {
      {L"Installed", kDw, L"", 1},
      {L"Name", kSz, L"Ledger Views", 0},
      {L"Description", kSz, L"Views of the host's accounting ledgers.", 0},
      {L"NameDLL", kSz, L"ledgernm.dll", 0},
      {L"NameResID", kDw, L"", 1},
      {L"DescriptionDLL", kSz, L"ledgernm.dll", 0},
      {L"DescriptionResID", kDw, L"", 2},
      // from the sample's real name library
      {L"TranslatedName", kSz, L"Ledger Views", 0},
      {L"TranslatedDescription", kSz, L"Browse the host's accounting ledgers from the Stratos console.", 0},
      {L"InstallDate", kSz, L"12/04/26", 0},
      {L"InstallTime", kSz, L"13:41:07", 0},
      {L"LumenMinRelease", kSz, L"V6R1M0", 0},
      {L"LumenMaxRelease", kSz, L"V7R9M9", 0},
      {L"Operation", kDw, L"", 0},
      {L"CurrentVersion", kDw, L"", 3},
      {L"CurrentFixLevel", kDw, L"", 2},
      {L"InstallPath", kSz, L"", 0}, // the install sets it; this plug-in was only read
      {L"InstallSource", kSz, L"C:\\Src\\NORVIK.LEDGER", 0},
      {L"InUseCount", kDw, L"", 1},
      {L"SupportLumen", kDw, L"", 1},
      {L"UsesJava", kDw, L"", 1},
      {L"Visible", kDw, L"", 1},
      {L"Halden_Vantix_Lumen", kSz, L"1,2", 0},
      {L"Halden_Stratos", kSz, L"1", 0},
      {L"EclipseHelp", kDw, L"", 1},
      {L"EclipseDirName", kSz, L"com.norvik.ledger.help", 0},
  };
  const auto values = Query(Key());
  // The size check fails on any value beyond the table, so the record holds exactly these values.
  EXPECT_EQ(values.size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.name));
    // An ASSERT, so that at() below never throws for a missing value.
    ASSERT_EQ(values.count(row.name), 1u);
    const Value& v = values.at(row.name);
    EXPECT_EQ(v.type, row.type);
    EXPECT_EQ(v.text, row.text);
    EXPECT_EQ(v.dword, row.dword);
  }
  // The uninstall subkey holds exactly five values. Its Path is the directory given to
  // WriteRegistryRecord, since the descriptor has no Path line.
  const auto uninstall = Query(Key() + L"\\Programs\\UninstallProgram");
  ASSERT_EQ(uninstall.size(), 5u);
  EXPECT_EQ(uninstall.at(L"Program").text, L"ledgunin.exe");
  EXPECT_EQ(uninstall.at(L"Path").text, PluginDir());
  EXPECT_EQ(uninstall.at(L"CmdLine").text, L"/remove");
  EXPECT_EQ(uninstall.at(L"Wait").dword, 0u);
  EXPECT_EQ(uninstall.at(L"CheckReturnCode").dword, 0u);
}

TEST_F(RecordTest, ReadingTheRecordBackRestoresWhatWasWritten) {
  InstallSampleNameLibrary(LibraryInLanguage());
  ReadPlugin(kId, kLedgerSetup)->WriteRegistryRecord(PluginDir());
  // Puts the plug-in directory into the record, as an install would. Without it the read would
  // meet an empty InstallPath, which the path-check test shows is logged and replaced.
  SetString(Key(), L"InstallPath", PluginDir()); // as the install sets it

  // A fresh object with another source directory, so every getter below must answer from the
  // record. The source directory, too, becomes the recorded InstallSource.
  zelPlugin plugin(kId, L"C:\\Elsewhere");
  ASSERT_TRUE(plugin.ReadRegistryRecord());
  EXPECT_TRUE(plugin.WasRecordedInstalled());
  EXPECT_EQ(plugin.GetName(), L"Ledger Views");
  EXPECT_EQ(plugin.GetDescription(), L"Views of the host's accounting ledgers.");
  EXPECT_EQ(plugin.GetNameDLL(), L"ledgernm.dll");
  EXPECT_EQ(plugin.GetNameResID(), 1);
  EXPECT_EQ(plugin.GetDescriptionDLL(), L"ledgernm.dll");
  EXPECT_EQ(plugin.GetDescriptionResID(), 2);
  EXPECT_EQ(plugin.GetTranslatedName(), L"Ledger Views");
  EXPECT_EQ(plugin.GetTranslatedDescription(),
            L"Browse the host's accounting ledgers from the Stratos console.");
  EXPECT_EQ(plugin.GetLumenMinRelease(), L"V6R1M0");
  EXPECT_EQ(plugin.GetLumenMaxRelease(), L"V7R9M9");
  EXPECT_EQ(plugin.GetOperation(), 0);
  EXPECT_EQ(plugin.GetVersion(), 3);
  EXPECT_EQ(plugin.GetFixLevel(), 2);
  EXPECT_EQ(plugin.GetInstallPath(), PluginDir());
  EXPECT_EQ(plugin.GetSourceDir(), L"C:\\Src\\NORVIK.LEDGER");
  EXPECT_EQ(plugin.GetInUseCount(), 1);
  EXPECT_EQ(plugin.GetSupportLumen(), 1);
  EXPECT_TRUE(plugin.UsesJava());
  EXPECT_TRUE(plugin.IsVisible());
  EXPECT_EQ(plugin.GetLumenDeps(), L"1,2");
  EXPECT_EQ(plugin.GetStratosDeps(), L"1");
  EXPECT_TRUE(plugin.HasEclipseHelp());
  EXPECT_EQ(plugin.GetEclipseDirName(), L"com.norvik.ledger.help");
  EXPECT_EQ(plugin.GetUninstallProgram(), L"ledgunin.exe");
  EXPECT_EQ(plugin.GetUninstallPath(), PluginDir());
  EXPECT_EQ(plugin.GetUninstallCmdLine(), L"/remove");
  EXPECT_FALSE(plugin.GetUninstallWait());
  EXPECT_EQ(plugin.GetUninstallCheckRC(), 0);
  // No log line mentions the registry record, so none of the values read back was refused by the
  // path checks.
  EXPECT_FALSE(Logged("registry record"));
}

// A record whose writing fails goes back to what it was, in one registry transaction: none for a
// new plug-in, the whole installed one (at "Installed" 1) for an update or repair. A registry
// without transactions (Wine) keeps what was written, with the failed value missing and
// "Installed" 0.
TEST_F(RecordTest, AFailedWriteLeavesTheRecordAsItWas) {
  // Probes for transaction support by beginning one and at once ending it with false. No later
  // write runs inside this probe transaction.
  const bool transactions = pf::Sys().regBeginTransaction() == pf::err::kSuccess;
  if (transactions) {
    ASSERT_EQ(pf::Sys().regEndTransaction(false), pf::err::kSuccess);
  }
  auto plugin = ReadPlugin(kId, kLedgerSetup);
  // TranslatedName comes after the leading Installed 0 and several other values, so part of the
  // record is already written when it fails.
  recorder_.failing = L"TranslatedName";
  EXPECT_FALSE(plugin->WriteRegistryRecord(PluginDir()));
  EXPECT_TRUE(Logged("ZELINPLG: Registry value TranslatedName could not be written, rc=5\r\n"));
  // Without transactions, what was written before the failure stays. The failed value is absent,
  // and Installed keeps the 0 it was given first.
  if (!transactions) {
    const auto values = Query(Key());
    EXPECT_EQ(values.count(L"TranslatedName"), 0u);
    EXPECT_EQ(values.at(L"Installed").dword, 0u);
    EXPECT_TRUE(
        Logged("ZELINPLG: The registry record of plug-in NORVIK.LEDGER could not be written completely; it "
               "stays marked as not installed\r\n"));
    return;
  }
  // With transactions the record of a new plug-in is rolled back to nothing: Query finds no
  // values.
  EXPECT_TRUE(Query(Key()).empty());
  EXPECT_TRUE(
      Logged("ZELINPLG: The registry record of plug-in NORVIK.LEDGER could not be written completely; it "
             "stays as it was\r\n"));

  // With the failure cleared, the write completes with Installed 1. This is the state an update or
  // repair starts from.
  recorder_.failing.clear();
  ASSERT_TRUE(plugin->WriteRegistryRecord(PluginDir()));
  const auto installed = Query(Key());
  ASSERT_EQ(installed.at(L"Installed").dword, 1u);
  // EclipseDirName is the last value before the closing Installed, so nearly the whole record has
  // been rewritten when this write fails. The checks below show all of it rolled back: same size,
  // Installed still 1, and TranslatedName as before.
  recorder_.failing = L"EclipseDirName";
  EXPECT_FALSE(plugin->WriteRegistryRecord(PluginDir()));
  const auto after = Query(Key());
  EXPECT_EQ(after.size(), installed.size());
  EXPECT_EQ(after.at(L"Installed").dword, 1u);
  EXPECT_EQ(after.at(L"TranslatedName").text, installed.at(L"TranslatedName").text);
}

TEST_F(RecordTest, UninstallProgramWaitAndCheckReturnCode) {
  struct Case {
    const char* keys; // Wait / CheckReturnCode lines of the section
    std::uint32_t wait, checkRC;
  };
  // Wait is 1 only for "Y" in either case; an absent line or any other text, "YES" included, gives
  // 0. A CheckReturnCode of "Y" in either case stores 1 and also forces Wait to 1, even over
  // Wait=N.
  const Case cases[] = {
      {"", 0, 0}, // an absent Wait is stored as 0
      {"Wait=Y\r\n", 1, 0},
      {"Wait=y\r\n", 1, 0},
      {"Wait=N\r\n", 0, 0},
      {"Wait=YES\r\n", 0, 0},                    // only "Y" means yes
      {"Wait=N\r\nCheckReturnCode=Y\r\n", 1, 1}, // a checked return code forces Wait
      {"CheckReturnCode=y\r\n", 1, 1},
      {"Wait=Y\r\nCheckReturnCode=N\r\n", 1, 0},
      {"CheckReturnCode=YES\r\n", 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Each case has its own identifier, P.UNIN1 to P.UNIN9, so no record of an earlier case is
    // read back in a later one.
    const std::wstring id = L"P.UNIN" + std::to_wstring(++n);
    auto plugin = ReadPlugin(
        id, std::string("[Plugin Info]\r\nVersion=3\r\n[UninstallProgram]\r\nProgram=unin.exe\r\n") + c.keys);
    ASSERT_TRUE(plugin->HasUninstallProgram());
    plugin->WriteRegistryRecord(PluginDir(id));
    const auto values = Query(Key(id) + L"\\Programs\\UninstallProgram");
    ASSERT_EQ(values.count(L"Wait"), 1u);
    EXPECT_EQ(values.at(L"Wait").dword, c.wait);
    EXPECT_EQ(values.at(L"CheckReturnCode").dword, c.checkRC);
    // The section has no CmdLine line, yet the record stores CmdLine as an empty text rather than
    // leaving it out.
    EXPECT_EQ(values.at(L"CmdLine").text, L"");

    // As in ReadingTheRecordBackRestoresWhatWasWritten, the recorded InstallPath is made the
    // plug-in directory before the read.
    SetString(Key(id), L"InstallPath", PluginDir(id));
    zelPlugin back(id, L"C:\\Elsewhere");
    ASSERT_TRUE(back.ReadRegistryRecord());
    // The stored DWORD reads back as a bool, so 1 must give true and 0 false.
    EXPECT_EQ(back.GetUninstallWait(), c.wait != 0);
    EXPECT_EQ(back.GetUninstallCheckRC(), static_cast<int>(c.checkRC));
  }
}

TEST_F(RecordTest, WithoutAnUninstallSectionThereIsNoProgramsKeyAndTheFieldsReadEmpty) {
  auto plugin = ReadPlugin(L"P.PLAIN", "[Plugin Info]\r\nVersion=3\r\n");
  plugin->WriteRegistryRecord(PluginDir(L"P.PLAIN"));
  // The record key itself is written; only its Programs subkey is absent.
  EXPECT_TRUE(KeyExists(Key(L"P.PLAIN")));
  EXPECT_FALSE(KeyExists(Key(L"P.PLAIN") + L"\\Programs"));

  zelPlugin back(L"P.PLAIN", L"C:\\Elsewhere");
  // Reading a record without the subkey still succeeds. The uninstall fields then stay empty,
  // false and 0.
  ASSERT_TRUE(back.ReadRegistryRecord());
  EXPECT_EQ(back.GetUninstallProgram(), L"");
  EXPECT_EQ(back.GetUninstallPath(), L"");
  EXPECT_EQ(back.GetUninstallCmdLine(), L"");
  EXPECT_FALSE(back.GetUninstallWait());
  EXPECT_EQ(back.GetUninstallCheckRC(), 0);
}

TEST_F(RecordTest, ResourceNumbersTheLibraryLacksFallBackToTheUntranslatedTexts) {
  struct Case {
    const char* numbers;
    const wchar_t* name;
    const wchar_t* description;
  };
  // The untranslated name is the identifier P.TEXT, not the descriptor's Name=Text; the
  // untranslated description is its Description line. A number of 0, or none, keeps the
  // untranslated text. Numbers 77 and 78 are absent from the library, and each text falls back on
  // its own while the other stays translated. The description is translated from ledgernm.dll
  // although no DescriptionDLL line is given.
  const Case cases[] = {
      {"NameResID=1\r\nDescriptionResID=2\r\n", L"Ledger Views",
       L"Browse the host's accounting ledgers from the Stratos console."},
      {"NameResID=0\r\nDescriptionResID=0\r\n", L"P.TEXT", L"Untranslated."},
      {"", L"P.TEXT", L"Untranslated."},
      {"NameResID=77\r\nDescriptionResID=2\r\n", L"P.TEXT",
       L"Browse the host's accounting ledgers from the Stratos console."},
      {"NameResID=1\r\nDescriptionResID=78\r\n", L"Ledger Views", L"Untranslated."},
  };
  // The library is installed once for all cases. Each case reads the descriptor anew and writes
  // over the previous record.
  InstallSampleNameLibrary(LibraryInLanguage(L"P.TEXT"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    auto plugin =
        ReadPlugin(L"P.TEXT", std::string("[Plugin Info]\r\nName=Text\r\nDescription=Untranslated.\r\n"
                                          "NameDLL=ledgernm.dll\r\nVersion=3\r\n") +
                                  c.numbers);
    plugin->WriteRegistryRecord(PluginDir(L"P.TEXT"));
    // Both the object's texts and the stored values are checked, so the record holds what the
    // object computed.
    EXPECT_EQ(plugin->GetTranslatedName(), c.name);
    EXPECT_EQ(plugin->GetTranslatedDescription(), c.description);
    const auto values = Query(Key(L"P.TEXT"));
    EXPECT_EQ(values.at(L"TranslatedName").text, c.name);
    EXPECT_EQ(values.at(L"TranslatedDescription").text, c.description);
  }
}

TEST_F(RecordTest, AMissingNameLibraryNeverTakesTheToolsOwnStrings) {
  LoadResources();
  // 4025 is one of the tool's own resource numbers, and the plug-in asks for 4025 and 4026. A
  // lookup that fell through to the tool's resources would therefore return this text instead of
  // the fallback.
  const std::wstring toolText = Res(4025);
  ASSERT_FALSE(toolText.empty());
  // The current resource module before the write. It must be unchanged afterwards, and so must the
  // tool's string 4025.
  const std::uintptr_t before = zel::fw::resources::Current();
  auto plugin = ReadPlugin(L"P.NOLIB",
                           "[Plugin Info]\r\nName=No Library\r\nDescription=Plain.\r\n"
                           "NameDLL=missing.dll\r\nNameResID=4025\r\nDescriptionResID=4026\r\nVersion=3\r\n");
  plugin->WriteRegistryRecord(PluginDir(L"P.NOLIB"));
  // With the library missing, the name falls back to the identifier and the description to its
  // Description line.
  EXPECT_EQ(plugin->GetTranslatedName(), L"P.NOLIB");
  EXPECT_EQ(plugin->GetTranslatedDescription(), L"Plain.");
  EXPECT_EQ(zel::fw::resources::Current(), before);
  EXPECT_EQ(Res(4025), toolText);
  // A missing name library does not stop the record: Installed still ends at 1.
  EXPECT_EQ(Query(Key(L"P.NOLIB")).at(L"Installed").dword, 1u);
  EXPECT_TRUE(
      Logged("ZELINPLG: Unable to load the name library C:\\Vantix\\MRI2924\\P.NOLIB\\missing.dll of plugin "
             "P.NOLIB; its untranslated name and description are recorded\r\n"));
}

TEST_F(RecordTest, TheNameLibraryIsTakenFromTheClientsLanguageWhenThePluginHasIt) {
  struct Case {
    const wchar_t* userLanguage; // HKCU ...\NLS "National Language Version"; "" for none
    const wchar_t* library;      // where the library lies
  };
  // With no user language, the client's SourceInstallMRI MRI2924 is used. "mri2924" matches
  // MRI2924 regardless of case. MRI2950 is not one of the plug-in's languages, so the library is
  // looked for in the plug-in directory straight under the install path.
  const Case cases[] = {
      {L"", L"C:\\Vantix\\MRI2924\\P.LANG\\ledgernm.dll"},        // SourceInstallMRI MRI2924
      {L"mri2924", L"C:\\Vantix\\MRI2924\\P.LANG\\ledgernm.dll"}, // case ignored, the list's spelling
      {L"MRI2950", L"C:\\Vantix\\P.LANG\\ledgernm.dll"},          // not a language of the plug-in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.library));
    // Both possible directories are cleared each round. The library then exists only where the
    // current case puts it, and the translated name can come only from there.
    fs::remove_all(Host(kInstallPath + L"\\MRI2924\\P.LANG"));
    fs::remove_all(Host(kInstallPath + L"\\P.LANG"));
    // An empty language is still written, as a value holding only its terminator.
    SetUserLanguage(c.userLanguage);
    InstallSampleNameLibrary(c.library);
    auto plugin =
        ReadPlugin(L"P.LANG", "[Plugin Info]\r\nNameDLL=ledgernm.dll\r\nNameResID=1\r\nVersion=3\r\n");
    plugin->WriteRegistryRecord(PluginDir(L"P.LANG"));
    EXPECT_EQ(plugin->GetTranslatedName(), L"Ledger Views");
  }
}

TEST_F(RecordTest, IsInstalledAnswersFromTheInstalledValue) {
  struct Case {
    const wchar_t* id;
    int installed; // -1: key without the value; -2: no key
    bool expected;
  };
  // P.DONE has Installed 1, P.HALF has 0, P.BARE has the key without the value, and P.NONE has no
  // key. Only the first counts as installed.
  const Case cases[] = {
      {L"P.DONE", 1, true}, {L"P.HALF", 0, false}, {L"P.BARE", -1, false}, {L"P.NONE", -2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.id));
    if (c.installed >= 0)
      SetDword(pf::kHkeyLocalMachine, Key(c.id), L"Installed", static_cast<std::uint32_t>(c.installed));
    if (c.installed == -1) CreateKey(Key(c.id));
    // No ReadRegistryRecord comes first. Both questions are asked of a freshly constructed object
    // and must give the recorded answer.
    zelPlugin plugin(c.id, SourceDir(c.id));
    EXPECT_EQ(plugin.IsInstalled(), c.expected);
    EXPECT_EQ(plugin.WasRecordedInstalled(), c.expected);
  }
}

TEST_F(RecordTest, IsNewerThanInstalledComparesUnsignedVersions) {
  struct Case {
    const char* version; // Version of the source's SETUP.INI
    long long recorded;  // "CurrentVersion"; -1 without the value, -2 without a key
    bool expected;
  };
  // The value 0x80000000 shows the unsigned comparison: 1 is below 2147483648, so the source is
  // not newer. A signed reading would take the recorded value as negative and call 1 newer.
  // Without CurrentVersion, 1 counts as newer and 0 does not. Without a key, even 6 is not newer.
  const Case cases[] = {
      {"5", 5, false},
      {"6", 5, true},
      {"4", 5, false},
      {"1", -1, true},
      {"0", -1, false},
      // "-1" would be 0xFFFFFFFF, above every version: such a descriptor is refused, its version not read.
      {"6", -2, false},
      {"1", 0x80000000LL, false},
      {"-1", 5, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " vs " + std::to_string(c.recorded));
    const std::wstring id = L"P.VER" + std::to_wstring(++n);
    // Only non-negative cases store CurrentVersion. The cast keeps 0x80000000 as that 32-bit
    // pattern.
    if (c.recorded >= 0)
      SetDword(pf::kHkeyLocalMachine, Key(id), L"CurrentVersion", static_cast<std::uint32_t>(c.recorded));
    // A key holding only Installed 1, so the record exists without a CurrentVersion.
    if (c.recorded == -1) SetDword(pf::kHkeyLocalMachine, Key(id), L"Installed", 1);
    // Only MakePlugin and ReadSetupIni are used here, since the question needs just the
    // descriptor's Version.
    auto plugin = MakePlugin(id, std::string("[Plugin Info]\r\nVersion=") + c.version + "\r\n");
    plugin->ReadSetupIni();
    EXPECT_EQ(plugin->IsNewerThanInstalled(), c.expected);
  }
}

TEST_F(RecordTest, APluginWithoutARecordReadsNothing) {
  zelPlugin plugin(L"P.GONE", L"C:\\Src\\P.GONE");
  EXPECT_FALSE(plugin.ReadRegistryRecord());
  // A failed read leaves the constructor's source directory in place and no install path.
  EXPECT_EQ(plugin.GetSourceDir(), L"C:\\Src\\P.GONE");
  EXPECT_EQ(plugin.GetInstallPath(), L"");
}

TEST_F(RecordTest, AnIdentifierThatCouldReachAnotherKeyIsNotUsed) {
  // P.X gets one value, Installed 1. "P.X\..\P.X" would reach this very key if used as a path, so
  // IsInstalled answering true would show the identifier had been used.
  SetDword(pf::kHkeyLocalMachine, kRecordRoot + L"\\P.X", L"Installed", 1);
  for (const wchar_t* id : {L"P.X\\..\\P.X", L"..", L"P.*"}) {
    SCOPED_TRACE(Utf8(id));
    zelPlugin plugin(id, L"C:\\Src\\x");
    EXPECT_FALSE(plugin.ReadRegistryRecord());
    EXPECT_FALSE(plugin.IsInstalled());
    EXPECT_FALSE(plugin.IsNewerThanInstalled());
    // The result is ignored. What counts is the log line and that nothing reaches the registry.
    plugin.WriteRegistryRecord(L"C:\\Vantix\\Plugins\\x");
    EXPECT_TRUE(Logged("ZELINPLG: Plugin identifier " + Utf8(id) +
                       " is not a plain directory name; its registry record is not used\r\n"));
  }
  // P.X still holds exactly one value and no P.* key exists, so none of the refused identifiers
  // wrote anything.
  EXPECT_EQ(Query(kRecordRoot + L"\\P.X").size(), 1u);
  EXPECT_FALSE(KeyExists(kRecordRoot + L"\\P.*"));
}

TEST_F(RecordTest, RecordValuesThatWouldLeadElsewhereAreNotUsed) {
  const std::wstring dir = PluginDir(L"P.PATH");
  struct Case {
    const wchar_t* installPath;
    const wchar_t* eclipseDir;
    bool eclipseHelp;
    const wchar_t* program;
    const wchar_t* programPath;
    // what the object holds afterwards
    const wchar_t* eclipseDirRead;
    bool eclipseHelpRead;
    const wchar_t* programRead;
    const char* logged; // "" for nothing
  };
  // The lowercase first case is accepted as the plug-in directory and logs nothing. C:\Windows and
  // an empty InstallPath are replaced by dir and logged, and so is the path with ..\.. although it
  // starts with dir. An uninstall Path elsewhere is replaced by dir while its program is kept. A
  // program climbing out with .. or given as an absolute path is dropped. An EclipseDirName of
  // "..", one of ..\..\Windows, or an empty one with help on all read as absent help. The last
  // case, empty with help off, logs nothing.
  const Case cases[] = {
      {L"c:\\vantix\\plugins\\p.path", L"com.help", true, L"unin.exe", L"C:\\Vantix\\Plugins\\P.PATH",
       L"com.help", true, L"unin.exe", ""},
      {L"C:\\Windows", L"com.help", true, L"unin.exe", L"C:\\Vantix\\Plugins\\P.PATH", L"com.help", true,
       L"unin.exe",
       "the InstallPath C:\\Windows of its registry record is not the plug-in's directory; "
       "C:\\Vantix\\Plugins\\P.PATH is used"},
      {L"", L"com.help", true, L"unin.exe", L"C:\\Vantix\\Plugins\\P.PATH", L"com.help", true, L"unin.exe",
       "the InstallPath  of its registry record"},
      {L"C:\\Vantix\\Plugins\\P.PATH\\..\\..", L"", false, L"", L"", L"", false, L"",
       "the InstallPath C:\\Vantix\\Plugins\\P.PATH\\..\\.. of its"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"com.help", true, L"unin.exe", L"C:\\Windows\\System32", L"com.help",
       true, L"unin.exe", "the uninstall program Path C:\\Windows\\System32 of its registry record is not"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"com.help", true, L"..\\..\\..\\Windows\\evil.exe",
       L"C:\\Vantix\\Plugins\\P.PATH", L"com.help", true, L"",
       "the uninstall program ..\\..\\..\\Windows\\evil.exe of its registry record leads out"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"com.help", true, L"C:\\evil.exe", L"C:\\Vantix\\Plugins\\P.PATH",
       L"com.help", true, L"", "the uninstall program C:\\evil.exe"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"..", true, L"", L"", L"", false, L"",
       "the EclipseDirName .. of its registry record is not a directory below the Eclipse plug-ins; "
       "its Eclipse help is treated as absent"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"", true, L"", L"", L"", false, L"", "the EclipseDirName  of its"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"..\\..\\Windows", false, L"", L"", L"", false, L"",
       "the EclipseDirName ..\\..\\Windows of its"},
      {L"C:\\Vantix\\Plugins\\P.PATH", L"", false, L"", L"", L"", false, L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(std::wstring(c.installPath) + L" | " + c.eclipseDir + L" | " + c.program + L" | " +
                      c.programPath));
    // The record root is created before the delete, so root can be opened even on the first round.
    CreateKey(kRecordRoot);
    {
      CinReg root(pf::kHkeyLocalMachine, pf::kKeyAllAccess, L"");
      root.DeleteTree(L"P.PATH");
    }
    // Empties the log, so each case's lines are checked alone and the cases that log nothing can
    // compare the whole text to "".
    WriteBytes(g_strLogFile, "");
    WriteRecord(L"P.PATH", c.installPath, c.eclipseDir, c.eclipseHelp);
    // The uninstall subkey is written only when a case gives a program or a path, so the plain
    // cases have no Programs key.
    if (*c.program || *c.programPath) {
      SetString(Key(L"P.PATH") + L"\\Programs\\UninstallProgram", L"Program", c.program);
      SetString(Key(L"P.PATH") + L"\\Programs\\UninstallProgram", L"Path", c.programPath);
    }
    zelPlugin plugin(L"P.PATH", L"C:\\Src\\P.PATH");
    ASSERT_TRUE(plugin.ReadRegistryRecord());
    // The recorded text is kept as written when it has dir's length and matches dir apart from
    // letter case, so the first case reads back in lowercase. Any other text reads as dir;
    // "C:\Windows", for one, has another length.
    EXPECT_EQ(plugin.GetInstallPath(),
              std::wstring(c.installPath).size() == dir.size() && zel::text::EqualsNoCase(c.installPath, dir)
                  ? std::wstring(c.installPath)
                  : dir);
    EXPECT_EQ(plugin.GetEclipseDirName(), c.eclipseDirRead);
    EXPECT_EQ(plugin.HasEclipseHelp(), c.eclipseHelpRead);
    EXPECT_EQ(plugin.GetUninstallProgram(), c.programRead);
    // The uninstall path is dir whenever a case writes the subkey, even when its recorded Path lay
    // elsewhere, and empty when there is no subkey.
    EXPECT_EQ(plugin.GetUninstallPath(), *c.program || *c.programPath ? dir : std::wstring());
    if (*c.logged) {
      EXPECT_TRUE(Logged(std::string("ZELINPLG: Plugin P.PATH: ") + c.logged)) << LogText();
    } else {
      EXPECT_EQ(LogText(), "");
    }
  }
}

TEST_F(RecordTest, ThePreviousSourceComesFromTheTemporaryDirectory) {
  const std::wstring ini = L"C:\\Windows\\Temp\\zelpreviousplugins.ini";
  const std::string notFound =
      "ZELINPLG: No previous plugins found in C:\\Windows\\Temp\\\\zelpreviousplugins.ini\r\n";
  struct Case {
    const char* content; // nullptr: no file
    bool found;
    const wchar_t* source;
  };
  // No file, a file without this plug-in's section, and an empty InstallSource all count as not
  // found and leave the constructor's source. The section [p.prev] matches P.PREV regardless of
  // case, and its UNC InstallSource replaces the source directory.
  const Case cases[] = {
      {nullptr, false, L"C:\\Src\\P.PREV"},
      {"[P.OTHER]\r\nInstallSource=D:\\Other\r\n", false, L"C:\\Src\\P.PREV"},
      {"[P.PREV]\r\nInstallSource=\r\n", false, L"C:\\Src\\P.PREV"},
      {"[p.prev]\r\nInstallSource=\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\P.PREV\r\n", true,
       L"\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\P.PREV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "no file");
    // Removes the file each round, so the nullptr case really has no file and the other cases
    // start from only their own content.
    fs::remove(Host(ini));
    if (c.content) WriteBytes(ini, c.content);
    WriteBytes(g_strLogFile, "");
    zelPlugin plugin(L"P.PREV", L"C:\\Src\\P.PREV");
    EXPECT_EQ(plugin.ReadPreviousSource(), c.found);
    EXPECT_EQ(plugin.GetSourceDir(), c.source);
    // Exactly one "No previous plugins" line when nothing is found and none otherwise; the exact
    // text is checked just below.
    EXPECT_EQ(LogCount("No previous plugins"), c.found ? 0u : 1u) << LogText();
    if (!c.found) {
      EXPECT_TRUE(Logged(notFound));
    }
  }
}

} // namespace
} // namespace plugin_test
