// The protected registry keys, each tried with a plug-in's registry file on a machine whose
// REGEDIT.EXE is the project's regedit: deleting the key, changing, deleting and adding a value, and
// adding a key below it; then the removal of what was let in.
#include <optional>
#include <string>

#include "plugin/OwnedRegistry.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

using Use = zelPlugin::RegistryFileUse;

// Install directory of the plug-in under test; its registry file lies inside it.
const std::wstring kPluginDir = kInstallPath + L"\\Plugins\\VENDOR.TOOL";
const std::wstring kRegFile = kPluginDir + L"\\tool.reg";
// Root of the plug-in records. A key added directly below it counts as another plug-in's record,
// which the import refuses.
const std::wstring kPlugins = kComponentsKey + L"\\Halden Stratos\\Plugins";

enum class Grade { kGuarded, kSealed }; // kGuarded: new values and keys may be added

struct ProtectedKey {
  const char* name;
  // HKEY_CLASSES_ROOT entries are stored as HKEY_LOCAL_MACHINE with Software\Classes, the key the
  // header maps to.
  pf::RegKey hive;
  std::wstring path;   // below the hive
  std::wstring header; // as a registry file names it
  // kSealed keys refuse new values and new keys as well, with "which only the installer writes" as
  // the reason.
  Grade grade;
};

const std::wstring kLm = L"HKEY_LOCAL_MACHINE\\";
const std::wstring kCu = L"HKEY_CURRENT_USER\\";

// Headers are matched without regard to case ("SOFTWARE" for the path "Software").
// HKEY_CLASSES_ROOT and a key below it stand for keys under Software\Classes.
const ProtectedKey kKeys[] = {
    {"machine", pf::kHkeyLocalMachine, L"", L"HKEY_LOCAL_MACHINE", Grade::kGuarded},
    {"user", pf::kHkeyCurrentUser, L"", L"HKEY_CURRENT_USER", Grade::kGuarded},
    {"software", pf::kHkeyLocalMachine, L"Software", kLm + L"Software", Grade::kGuarded},
    {"windows", pf::kHkeyLocalMachine, L"Software\\Microsoft\\Windows\\CurrentVersion",
     kLm + L"Software\\Microsoft\\Windows\\CurrentVersion", Grade::kGuarded},
    {"shared_dlls", pf::kHkeyLocalMachine, L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
     kLm + L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", Grade::kGuarded},
    {"help", pf::kHkeyLocalMachine, L"Software\\Microsoft\\Windows\\Help",
     kLm + L"SOFTWARE\\Microsoft\\Windows\\Help", Grade::kGuarded},
    {"system", pf::kHkeyLocalMachine, L"System", kLm + L"System", Grade::kGuarded},
    {"code_page", pf::kHkeyLocalMachine, L"System\\CurrentControlSet\\Control\\Nls\\CodePage",
     kLm + L"System\\CurrentControlSet\\Control\\Nls\\CodePage", Grade::kGuarded},
    {"classes", pf::kHkeyLocalMachine, L"Software\\Classes", L"HKEY_CLASSES_ROOT", Grade::kGuarded},
    {"a_file_class", pf::kHkeyLocalMachine, L"Software\\Classes\\.txt", L"HKEY_CLASSES_ROOT\\.txt",
     Grade::kGuarded},
    {"user_classes", pf::kHkeyCurrentUser, L"Software\\Classes\\.txt", kCu + L"Software\\Classes\\.txt",
     Grade::kGuarded},
    {"client", pf::kHkeyLocalMachine, kVantixKey, kLm + kVantixKey, Grade::kGuarded},
    {"client_install", pf::kHkeyLocalMachine, kVantixKey + L"\\Install", kLm + kVantixKey + L"\\Install",
     Grade::kGuarded},
    {"component_record", pf::kHkeyLocalMachine, kComponentsKey + L"\\Vantix Component 200",
     kLm + kComponentsKey + L"\\Vantix Component 200", Grade::kGuarded},
    {"plugin_root", pf::kHkeyLocalMachine, kPlugins, kLm + kPlugins, Grade::kGuarded},
    {"client_user", pf::kHkeyCurrentUser, L"Software\\Norvik\\Vantix Lumen\\CurrentVersion",
     kCu + L"Software\\Norvik\\Vantix Lumen\\CurrentVersion", Grade::kGuarded},
    {"user_software", pf::kHkeyCurrentUser, L"Software", kCu + L"Software", Grade::kGuarded},
    {"other_record", pf::kHkeyLocalMachine, kPlugins + L"\\OTHER.TOOL", kLm + kPlugins + L"\\OTHER.TOOL",
     Grade::kSealed},
    {"own_list", pf::kHkeyLocalMachine, kPlugins + L"\\VENDOR.TOOL\\Owned Registry",
     kLm + kPlugins + L"\\VENDOR.TOOL\\Owned Registry", Grade::kSealed},
    {"settings", pf::kHkeyLocalMachine, kVantixKey + L"\\Plug-in Installer",
     kLm + kVantixKey + L"\\Plug-in Installer", Grade::kSealed},
};

class ProtectedKeysTest : public PluginTest, public ::testing::WithParamInterface<ProtectedKey> {
protected:
  // Installs the project's regedit as REGEDIT.EXE. It also gives every protected key an
  // "Existing"=1 value, so each change or delete has a target and each test can prove it was left
  // alone.
  void SetUp() override {
    PluginTest::SetUp();
    InstallRegedit();
    plugin_ = std::make_unique<zelPlugin>(L"VENDOR.TOOL", SourceDir(L"VENDOR.TOOL"));
    plugin_->SetInstallPath(kPluginDir);
    SetIn(GetParam().hive, GetParam().path, L"Existing", L"1");
  }

  // Writes a REG_SZ value: UTF-16LE text plus two zero bytes as its terminating NUL.
  static void SetIn(pf::RegKey hive, const std::wstring& path, const std::wstring& name,
                    const std::wstring& value) {
    pf::RegKey key = 0;
    ASSERT_EQ(pf::Sys().regCreateKey(hive, path, pf::kKeyAllAccess, key), 0u);
    std::vector<std::uint8_t> data = zel::text::ToUtf16Le(value);
    data.insert(data.end(), {0, 0});
    EXPECT_EQ(pf::Sys().regSetValue(key, name, pf::kRegSz, data), 0u);
    EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
  }
  static std::wstring Below(const std::wstring& path, const std::wstring& sub) {
    // An empty path is the hive itself, so Below(L"", L"NewSub") gives "NewSub" with no leading
    // backslash.
    return path.empty() ? sub : path + L"\\" + sub;
  }
  std::optional<std::wstring> Value(const std::wstring& name, const std::wstring& sub = {}) const {
    // Reads from the protected key itself, or from `sub` below it when given.
    return StringValue(GetParam().hive, sub.empty() ? GetParam().path : Below(GetParam().path, sub), name);
  }

  // Applies `lines` after the file's header, in ANSI or UTF-16.
  bool Apply(const std::wstring& lines, bool utf16) {
    // The fixed header and blank line come first, so `lines` start at the first key.
    const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n" + lines;
    WriteBytes(kRegFile, utf16 ? Utf16File(text) : Utf8(text));
    // Applied as an install import.
    return plugin_->ApplyRegistryFile(kRegFile, Use::kInstall);
  }

  // The key, its value and everything else of the machine's client as before.
  void ExpectUntouched() const {
    EXPECT_TRUE(KeyExists(GetParam().hive, GetParam().path));
    EXPECT_EQ(Value(L"Existing"), L"1");
    // A value of the machine's client key that no attempt names, checked to show the refusal
    // touched nothing else.
    EXPECT_EQ(StringValue(pf::kHkeyLocalMachine, kVantixKey, L"SourceInstallMRI"), L"MRI2924");
  }

  std::unique_ptr<zelPlugin> plugin_;
};

// Each attempt comes after a harmless Vendor key. Its absence afterwards proves that a refused
// file imports none of its lines. Every attempt is made in ANSI and in UTF-16.
TEST_P(ProtectedKeysTest, NothingOfItIsDeletedOrChanged) {
  const ProtectedKey& k = GetParam();
  struct Attempt {
    std::wstring lines;
    std::string why;
  };
  const std::string sealed = "which only the installer writes";
  // For sealed keys, changing or deleting a value is refused for being sealed, not as a value
  // change.
  const Attempt attempts[] = {
      {L"[-" + k.header + L"]\r\n", "would delete the protected key"},
      {L"[" + k.header + L"]\r\n\"Existing\"=\"2\"\r\n",
       k.grade == Grade::kSealed ? sealed : "would change the value \"Existing\" of the protected key"},
      {L"[" + k.header + L"]\r\n\"existing\"=-\r\n",
       k.grade == Grade::kSealed ? sealed : "would delete the value \"existing\" of the protected key"},
  };
  for (const bool utf16 : {false, true}) {
    for (const Attempt& attempt : attempts) {
      SCOPED_TRACE(Utf8(attempt.lines) + (utf16 ? " (UTF-16)" : ""));
      // Removing the log before each attempt means Logged matches only this attempt's lines.
      std::filesystem::remove(Host(g_strLogFile));
      EXPECT_FALSE(
          Apply(L"[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"first\"=\"1\"\r\n" + attempt.lines, utf16));
      EXPECT_TRUE(
          Logged("Registry file " + Utf8(kRegFile) + " is refused and nothing of it is imported: its line "))
          << LogText();
      EXPECT_TRUE(Logged(attempt.why)) << LogText();
      ExpectUntouched();
      // Refused whole: not even the lines before the refused one.
      EXPECT_FALSE(KeyExists(pf::kHkeyLocalMachine, L"Software\\Vendor"));
    }
  }
}

TEST_P(ProtectedKeysTest, ANewValueAndANewKeyBelowAreAddedAndTakenBackAlone) {
  const ProtectedKey& k = GetParam();
  // The HKEY_CLASSES_ROOT headers reach the system's keys unless the machine is emulated.
  if (k.header.starts_with(L"HKEY_CLASSES_ROOT"))
    ZEL_NEEDS_EMULATED_MACHINE(
        "the import writes the system's HKEY_CLASSES_ROOT, not the test machine's scratch keys");
  // Below the plug-in root a new key is a plug-in record of its own, which only the tool writes.
  const bool sealedBelow = k.grade == Grade::kSealed || k.path == kPlugins;
  const std::wstring newValue = L"[" + k.header + L"]\r\n\"New\"=\"1\"\r\n";
  const std::wstring newKey = L"[" + k.header + L"\\NewSub]\r\n\"v\"=\"1\"\r\n";
  // Value and subkey in one file, so a refusal of either leaves neither.
  const bool added = Apply(newValue + newKey, false);
  if (sealedBelow) {
    EXPECT_FALSE(added);
    EXPECT_TRUE(Logged("which only the installer writes")) << LogText();
    EXPECT_EQ(Value(L"New"), std::nullopt);
    EXPECT_FALSE(KeyExists(k.hive, Below(k.path, L"NewSub")));
    ExpectUntouched();
    // For a sealed key nothing was added, so there is nothing to take back.
    if (k.grade == Grade::kSealed) return;
    // At the plug-in root, the value alone is applied again so that removal has something to undo.
    ASSERT_TRUE(Apply(newValue, false)) << LogText();
  } else {
    ASSERT_TRUE(added) << LogText();
    EXPECT_EQ(Value(L"v", L"NewSub"), L"1");
  }
  EXPECT_EQ(Value(L"New"), L"1");

  // Named by file name only; the log shows it resolved to kRegFile in the install directory.
  plugin_->RemovePreviousValues(L"tool.reg");

  EXPECT_TRUE(Logged("Previous values from " + Utf8(kRegFile) + " removed")) << LogText();
  EXPECT_EQ(Value(L"New"), std::nullopt);
  EXPECT_FALSE(KeyExists(k.hive, Below(k.path, L"NewSub")));
  ExpectUntouched();
}

// Each instance is named by the table's `name` field.
INSTANTIATE_TEST_SUITE_P(Table, ProtectedKeysTest, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<ProtectedKey>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace plugin_test
