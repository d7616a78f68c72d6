#pragma once
// A fresh machine root per test with an installed client (install path C:\Vantix, its registry
// keys) and helpers that make plug-in directories below C:\Src, their language directories and
// files, and read back what the plug-in model wrote (Plugin.ini, dependency.txt, the install log).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/Catalogue.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"
#include "tests/common/MachineRootFixture.h"
#include "tests/common/ResourceLibrary.h"

namespace plugin_test {

namespace fs = std::filesystem;
namespace pf = zel::platform;

inline const std::wstring kInstallPath = L"C:\\Vantix";
inline const std::wstring kVantixKey = L"Software\\Norvik\\Vantix\\CurrentVersion";
inline const std::wstring kComponentsKey = kVantixKey + L"\\Selectively_Installable_Components";

inline std::string Utf8(const std::wstring& s) { return zel::text::ToUtf8(s); }

// Why a test that checks what a started program did needs the emulated machine: the test machine
// of Windows is the system with scratch places, and the programs it starts see the system's drives.
inline constexpr const char* kStartsMachinePrograms =
    "the programs it starts see the system's drives, not the machine's";
// Why a test that makes symbolic links is left out under Wine.
inline constexpr const char* kNoLinksOnWine = "CreateSymbolicLinkW answers TRUE and makes no link";

// UTF-16LE bytes with the byte-order mark, as a UTF-16 INI or dependency.txt holds them.
inline std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (std::uint8_t b : zel::text::ToUtf16Le(text)) bytes += static_cast<char>(b);
  return bytes;
}

class PluginTest : public zel::test::MachineRootTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(Host(kInstallPath));
    fs::create_directories(Host(L"C:\\Src"));
    g_strInstallPath = kInstallPath;
    g_strLogFile = kInstallPath + L"\\instlog.txt";
    SetString(kVantixKey, L"SourceInstallMRI", L"MRI2924");
    // Each test is a run of its own on a machine of its own.
    zel::plugin::Catalogue::OfRun().Forget();
  }
  void TearDown() override {
    zel::plugin::Catalogue::OfRun().Forget();
    if (library_) zel::fw::resources::FreeLibrary(library_);
    zel::fw::resources::SetCurrent(0);
  }

  // --- results ---
  // The catalogue file as the end of the run would leave it now; a test may then change the file,
  // as a program would, and the model reads it again.
  std::string Catalogue() const {
    pf::ErrorCode error = 0;
    EXPECT_TRUE(zel::plugin::Catalogue::OfRun().Flush(error, zel::plugin::Catalogue::Then::kReread)) << error;
    return ReadBytes(kInstallPath + L"\\Plugin.ini");
  }
  std::string Report() const { return ReadBytes(kInstallPath + L"\\dependency.txt"); }
  std::string LogText() const { return ReadBytes(kInstallPath + L"\\instlog.txt"); }
  bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = LogText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  // The log's messages, without the time and the component.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    const std::string log = LogText();
    const std::string marker = "ZELINPLG: ";
    for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at)) {
      at += marker.size();
      const std::size_t end = log.find("\r\n", at);
      messages.push_back(log.substr(at, end - at));
    }
    return messages;
  }
  // A REG_SZ value as text without its terminating NULs, or nothing when the key or value is missing.
  static bool KeyExists(pf::RegKey hive, const std::wstring& key) {
    pf::RegKey opened = 0;
    if (pf::Sys().regOpenKey(hive, key, pf::kKeyRead, opened) != 0) return false;
    EXPECT_EQ(pf::Sys().regCloseKey(opened), 0u);
    return true;
  }
  static std::optional<std::wstring> StringValue(pf::RegKey hive, const std::wstring& key,
                                                 const std::wstring& name) {
    pf::RegKey opened = 0;
    if (pf::Sys().regOpenKey(hive, key, pf::kKeyRead, opened) != 0) return std::nullopt;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    const bool found = pf::Sys().regQueryValue(opened, name, type, data) == 0;
    EXPECT_EQ(pf::Sys().regCloseKey(opened), 0u);
    if (!found) return std::nullopt;
    std::wstring text = zel::text::FromUtf16Le(data.data(), data.size());
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
  }

  // --- plug-ins ---
  static std::wstring SourceDir(const std::wstring& id) { return L"C:\\Src\\" + id; }
  // Makes C:\Src\<id> with SETUP.INI holding `setupIni` (bytes, lines as written).
  std::unique_ptr<zelPlugin> MakePlugin(const std::wstring& id, const std::string& setupIni) {
    WriteBytes(SourceDir(id) + L"\\SETUP.INI", setupIni);
    return std::make_unique<zelPlugin>(id, SourceDir(id));
  }
  // A file of `size` bytes at <source of id>\<relative>.
  void AddFile(const std::wstring& id, const std::wstring& relative, std::size_t size) {
    WriteBytes(SourceDir(id) + L"\\" + relative, std::string(size, 'x'));
  }
  // A language directory with its MRISETUP.INI ([MRI Info] + `keys`).
  void AddLanguage(const std::wstring& id, const std::wstring& dir, const std::string& keys) {
    WriteBytes(SourceDir(id) + L"\\" + dir + L"\\MRISETUP.INI", "[MRI Info]\r\n" + keys);
  }

  // --- programs ---
  // Puts the project's regedit where the tool finds "REGEDIT.EXE", as the machine builder does.
  void InstallRegedit() {
    const fs::path regedit = Host(L"C:\\Windows\\System32\\REGEDIT.EXE");
    fs::create_directories(regedit.parent_path());
#if defined(_WIN32)
    // The test machine runs its REGEDIT.EXE itself (Win32MachinePrograms.h): only the file must be there.
    zel::test::WriteHostFile(regedit, "the machine's REGEDIT.EXE");
#else
    fs::create_symlink(fs::path(ZEL_BIN_DIR) / "regedit", regedit);
#endif
  }

  // --- registry ---
  // Marks a client part as installed: a subkey of Selectively_Installable_Components.
  void InstallPart(const std::wstring& registryName) { CreateKey(kComponentsKey + L"\\" + registryName); }
  // A REG_DWORD value below HKEY_LOCAL_MACHINE, its key created when missing.
  void SetDword(const std::wstring& key, const std::wstring& name, std::uint32_t value) {
    pf::RegKey opened = 0;
    ASSERT_EQ(pf::Sys().regCreateKey(pf::kHkeyLocalMachine, key, pf::kKeyAllAccess, opened), 0u);
    const std::vector<std::uint8_t> data = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    EXPECT_EQ(pf::Sys().regSetValue(opened, name, pf::kRegDword, data), 0u);
    EXPECT_EQ(pf::Sys().regCloseKey(opened), 0u);
  }

  // --- resources ---
  // Makes the project's resource library the source of strings.
  void LoadResources() {
    const std::wstring dll = kInstallPath + L"\\MRI2924\\ZELINRES.DLL";
    library_ = zel::test::InstallResourceLibrary(Host(dll), dll);
    ASSERT_NE(library_, 0u);
  }
  static std::wstring Res(std::uint32_t id) { return zel::fw::resources::LoadString(id); }

  std::uintptr_t library_ = 0;
};

} // namespace plugin_test
