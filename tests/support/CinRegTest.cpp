// CinReg over the registry of a fresh machine root: opening and creating, the status rules, the
// relative constructor's base keys, deletes, enumerate-and-delete and the trace into the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProxyPlatform.h"
#include "support/CinReg.h"
#include "support/Globals.h"
#include "tests/common/MachineRootFixture.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zel::platform;

// Rights passed as each CinReg's access mask. With kAll the constructor creates a missing key;
// kRead and kQuery only open an existing one.
constexpr std::uint32_t kRead = pf::kKeyRead;
constexpr std::uint32_t kQuery = pf::kKeyQueryValue;
constexpr std::uint32_t kAll = pf::kKeyAllAccess;
const std::wstring kVantix = L"Software\\Norvik\\Vantix\\CurrentVersion";

// Pins the clock and the ANSI code page so the trace test can compare the log byte for byte.
// {2026, 12, 4, 13, 41, 7} is written as "12/04/2026, 13:41:07".
class FixedClockPlatform : public pf::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  pf::LocalTime localTime() override { return {2026, 12, 4, 13, 41, 7}; }
  std::uint32_t ansiCodePage() override { return 1252; }
};

class CinRegTest : public zel::test::MachineRootTest {
protected:
  CinRegTest() : MachineRootTest("zel-cinreg") {}
  // Creates the host directory that the log path C:\Vantix names, and points g_strLogFile at it so
  // CinReg's trace lines land in a file LogBytes can read.
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "drive_c" / "Vantix");
    g_strLogFile = L"C:\\Vantix\\instlog.txt";
  }

  // Whether hive\path exists, asked of the platform directly.
  bool KeyExists(pf::RegKey hive, const std::wstring& path) {
    // Asks the platform rather than CinReg, so a check of existence never depends on CinReg's own
    // open or create rules.
    pf::RegKey key = 0;
    if (pf::Sys().regOpenKey(hive, path, kRead, key) != 0) return false;
    EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
    return true;
  }
  std::string LogBytes() const { return ReadBytes(L"C:\\Vantix\\instlog.txt"); }

  // override_ is built from a reference to fixed_, so fixed_ must be declared first: members are
  // constructed in declaration order and destroyed in reverse.
  FixedClockPlatform fixed_{Base()};
  pf::PlatformOverride override_{fixed_};
};

TEST_F(CinRegTest, FailedOpenKeepsStatusSixAndEveryOperationDoesNothing) {
  // Opening a missing key for reading gives status 6 and a null handle. Every later call then
  // returns that same 6 and leaves the stored status unchanged.
  CinReg key(kVantix + L"\\Missing", kRead, pf::kHkeyLocalMachine);
  EXPECT_EQ(key.GetStatus(), 6u);
  EXPECT_EQ(key.GetHandle(), 0u);
  EXPECT_EQ(key.ReadString(L"InstallPath"), L"");
  std::uint32_t dword = 77;
  EXPECT_EQ(key.ReadDword(L"Version", dword), 6u);
  EXPECT_EQ(dword, 0u); // stored even when nothing could be read
  EXPECT_EQ(key.EnumNextSubkey(), L"");
  EXPECT_EQ(key.WriteString(L"x", L"y"), 6u);
  EXPECT_EQ(key.DeleteValue(L"x"), 6u);
  EXPECT_EQ(key.DeleteTree(L"x"), 6u);
  EXPECT_EQ(key.GetStatus(), 6u);
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, kVantix + L"\\Missing"));
  EXPECT_EQ(LogBytes(), ""); // a missing key opened for reading is no trouble worth a line
}

TEST_F(CinRegTest, AllAccessCreatesReadAccessDoesNot) {
  {
    // Query access only opens, so the missing key is neither created nor opened, and the later
    // platform check still finds nothing.
    CinReg query(kVantix, kQuery, pf::kHkeyLocalMachine);
    EXPECT_NE(query.GetStatus(), 0u);
  }
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, kVantix));
  {
    CinReg all(kVantix, kAll, pf::kHkeyLocalMachine);
    EXPECT_EQ(all.GetStatus(), 0u);
    EXPECT_NE(all.GetHandle(), 0u);
  }
  // The key is found under a path spelled in other case, so lookups ignore case.
  CinReg read(L"software\\NORVIK\\vantix\\currentversion", kRead, pf::kHkeyLocalMachine);
  EXPECT_EQ(read.GetStatus(), 0u);
}

TEST_F(CinRegTest, ValuesRoundTripAndEveryOperationStoresItsStatus) {
  CinReg key(kVantix, kAll, pf::kHkeyLocalMachine);
  key.WriteString(L"InstallPath", L"C:\\Program Files\\Vantix");
  key.WriteDword(L"Version", 0x01020304);
  key.WriteDword(L"Flag", 1);
  EXPECT_EQ(key.ReadString(L"installpath"), L"C:\\Program Files\\Vantix");
  std::uint32_t version = 0;
  EXPECT_EQ(key.ReadDword(L"Version", version), 0u);
  EXPECT_EQ(version, 0x01020304u);
  bool flag = false;
  EXPECT_EQ(key.ReadBool(L"Flag", flag), 0u);
  EXPECT_TRUE(flag);

  // Each read stores its own status: a missing value gives 2 and a value of the wrong type gives
  // 13. Each later call replaces the earlier status.
  EXPECT_EQ(key.ReadString(L"Nothing"), L"");
  EXPECT_EQ(key.GetStatus(), 2u);
  EXPECT_EQ(key.ReadString(L"Version"), L""); // a DWORD is no string
  EXPECT_EQ(key.GetStatus(), 13u);
  // flag was true from the read above; a failed ReadBool sets it to false.
  EXPECT_EQ(key.ReadBool(L"Nothing", flag), 2u);
  EXPECT_FALSE(flag);
  EXPECT_EQ(key.DeleteValue(L"Flag"), 0u);
  EXPECT_EQ(key.DeleteValue(L"Flag"), 2u);
}

TEST_F(CinRegTest, WriteStringTakesTheByteSizeAndStoresUtf16WithItsNul) {
  CinReg key(kVantix, kAll, pf::kHkeyLocalMachine);
  // The length 6 counts bytes, so only three UTF-16 units, "abc", are written. A two-byte NUL is
  // added, which makes the 8 bytes checked below.
  key.WriteString(L"Part", L"abcdef", 6, pf::kRegSz);
  // A character beyond U+FFFF takes two UTF-16 units and still reads back whole.
  key.WriteString(L"Wide", std::wstring(L"\u00e9\U0001F600"));
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_EQ(pf::Sys().regQueryValue(key.GetHandle(), L"Part", type, data), 0u);
  EXPECT_EQ(type, pf::kRegSz);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  EXPECT_EQ(key.ReadString(L"Wide"), L"\u00e9\U0001F600");
}

TEST_F(CinRegTest, RelativeConstructorOpensBelowTheBaseKeys) {
  {
    // With the current-user hive, "NLS" is opened below the base key that the full path on the
    // line after the block spells out. With the local-machine hive, the subkey lands under
    // CinReg::kPluginRoot.
    CinReg nls(pf::kHkeyCurrentUser, kAll, L"NLS");
    nls.WriteString(L"National Language Version", L"MRI2924");
    CinReg plugin(pf::kHkeyLocalMachine, kAll, std::wstring(L"ZELPLG01"));
    EXPECT_EQ(plugin.GetStatus(), 0u);
  }
  EXPECT_TRUE(KeyExists(pf::kHkeyLocalMachine, std::wstring(CinReg::kPluginRoot) + L"\\ZELPLG01"));
  CinReg nls(L"Software\\Norvik\\Vantix Lumen\\CurrentVersion\\NLS", kQuery, pf::kHkeyCurrentUser);
  EXPECT_EQ(nls.ReadString(L"National Language Version"), L"MRI2924");

  // Null and empty relative subkeys open the base key itself.
  CinReg viaNull(pf::kHkeyLocalMachine, kRead, static_cast<const wchar_t*>(nullptr));
  CinReg viaEmpty(pf::kHkeyLocalMachine, kRead, L"");
  EXPECT_EQ(viaNull.EnumNextSubkey(), L"ZELPLG01");
  EXPECT_EQ(viaEmpty.EnumNextSubkey(), L"ZELPLG01");
  CinReg user(pf::kHkeyCurrentUser, kRead, L"");
  EXPECT_EQ(user.EnumNextSubkey(), L"NLS");
}

TEST_F(CinRegTest, OpenHandlesAsHiveTakeThePathAsItStands) {
  CinReg root(pf::kHkeyLocalMachine, kAll, L"");
  { CinReg child(L"ZELPLG02\\Sub", kAll, root.GetHandle()); }
  EXPECT_TRUE(KeyExists(pf::kHkeyLocalMachine, std::wstring(CinReg::kPluginRoot) + L"\\ZELPLG02\\Sub"));
  // The relative constructor adds no base key below a hive that is not one of the two.
  CinReg relative(root.GetHandle(), kRead, L"ZELPLG02");
  EXPECT_EQ(relative.GetStatus(), 0u);
  EXPECT_EQ(relative.EnumNextSubkey(), L"Sub");
}

TEST_F(CinRegTest, DeleteSubkeyRefusesAKeyWithSubkeysDeleteTreeRemovesIt) {
  { CinReg deep(pf::kHkeyLocalMachine, kAll, L"ZELPLG03\\Files\\Deep"); }
  CinReg root(pf::kHkeyLocalMachine, kAll, L"");
  // A key that still has subkeys is refused, with status 5, and stays in place.
  EXPECT_NE(root.DeleteSubkey(L"ZELPLG03"), 0u);
  EXPECT_EQ(root.GetStatus(), 5u);
  EXPECT_TRUE(KeyExists(pf::kHkeyLocalMachine, std::wstring(CinReg::kPluginRoot) + L"\\ZELPLG03"));
  EXPECT_EQ(root.DeleteTree(L"zelplg03"), 0u);
  EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, std::wstring(CinReg::kPluginRoot) + L"\\ZELPLG03"));
  EXPECT_EQ(root.DeleteTree(L"ZELPLG03"), 2u);
}

// Deleting a subkey renumbers the rest: only RestartEnum after each delete reaches every one.
TEST_F(CinRegTest, EnumerateAndDeleteWithRestartVisitsEverySubkey) {
  const std::vector<std::wstring> names = {L"b", L"A", L"d", L"C", L"e"};
  auto create = [&] {
    for (const auto& n : names) CinReg key(pf::kHkeyLocalMachine, kAll, n);
  };
  create();
  {
    CinReg root(pf::kHkeyLocalMachine, kAll, L"");
    std::vector<std::wstring> visited;
    // Enumeration is sorted A b C d e, ignoring case. Index 0 gives A, and deleting it shifts b to
    // 0, so index 1 gives C. The deletes leave b d e, so index 2 gives e. That skips b and d.
    for (std::wstring n; !(n = root.EnumNextSubkey()).empty();) {
      visited.push_back(n);
      root.DeleteTree(n);
    }
    EXPECT_EQ(visited, (std::vector<std::wstring>{L"A", L"C", L"e"})); // the flaw RestartEnum mends
  }
  // b and d survived the first loop; creating them again simply opens them.
  create();
  CinReg root(pf::kHkeyLocalMachine, kAll, L"");
  std::vector<std::wstring> visited;
  for (std::wstring n; !(n = root.EnumNextSubkey()).empty();) {
    visited.push_back(n);
    root.DeleteTree(n);
    root.RestartEnum();
  }
  EXPECT_EQ(visited, (std::vector<std::wstring>{L"A", L"b", L"C", L"d", L"e"}));
  // The last EnumNextSubkey, which returned empty, leaves 259 as the status.
  EXPECT_EQ(root.GetStatus(), 259u);
}

TEST_F(CinRegTest, TraceMessagesBecomeLogLines) {
  // 0x1234 is no open handle, so the open fails with rc=6. The trace prints the access mask in hex
  // and the fixed clock's time.
  CinReg bad(L"Software\\X", kAll, pf::RegKey{0x1234});
  EXPECT_EQ(bad.GetStatus(), 6u);
  EXPECT_EQ(LogBytes(), "12/04/2026, 13:41:07 ZELINPLG: Registry key Software\\X could not be "
                        "opened (access 0xF003F), rc=6\r\n");
}

} // namespace
