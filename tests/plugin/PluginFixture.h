#pragma once
// A fresh machine root per test with an installed client (install path C:\Vantix, its registry
// keys) and helpers that make plug-in directories below C:\Src, their language directories and
// files, and read back what the plug-in model wrote (Plugin.ini, dependency.txt, the install log).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"
#include "tests/platform/TempMachineRoot.h"

namespace plugin_test {

namespace fs = std::filesystem;
namespace pf = zel::platform;

inline const std::wstring kInstallPath = L"C:\\Vantix";
inline const std::wstring kVantixKey = L"Software\\Norvik\\Vantix\\CurrentVersion";
inline const std::wstring kComponentsKey = kVantixKey + L"\\Selectively_Installable_Components";

inline std::string Utf8(const std::wstring& s) { return zel::text::ToUtf8(s); }

// UTF-16LE bytes with the byte-order mark, as a UTF-16 INI or dependency.txt holds them.
inline std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (std::uint8_t b : zel::text::ToUtf16Le(text)) bytes += static_cast<char>(b);
  return bytes;
}

class PluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    root_ = temp_.Path();
    // The first Sys() call makes the default platform: keep it inside this test's root.
    ::setenv("ZELINPLG_ROOT", root_.c_str(), 1);
    platform_ = std::make_unique<pf::posix::PosixPlatform>(root_.string());
    override_ = std::make_unique<pf::PlatformOverride>(*platform_);
    fs::create_directories(Host(kInstallPath));
    fs::create_directories(Host(L"C:\\Src"));
    g_strInstallPath = kInstallPath;
    g_strLogFile = kInstallPath + L"\\instlog.txt";
    SetString(kVantixKey, L"SourceInstallMRI", L"MRI2924");
  }
  void TearDown() override {
    if (library_) zel::fw::resources::FreeLibrary(library_);
    zel::fw::resources::SetCurrent(0);
    g_strInstallPath.clear();
    g_strLogFile.clear();
    override_.reset();
    platform_.reset();
  }

  // --- machine ---
  // Host path of a Windows path on drive C: (components as given; the tests create them so).
  fs::path Host(const std::wstring& windowsPath) const {
    std::wstring rest = windowsPath.substr(3); // after "C:\"
    fs::path p = root_ / "drive_c";
    std::size_t start = 0;
    while (start < rest.size()) {
      std::size_t end = rest.find(L'\\', start);
      if (end == std::wstring::npos) end = rest.size();
      p /= Utf8(rest.substr(start, end - start));
      start = end + 1;
    }
    return p;
  }
  void WriteBytes(const std::wstring& windowsPath, const std::string& bytes) {
    fs::create_directories(Host(windowsPath).parent_path());
    std::ofstream(Host(windowsPath), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::wstring& windowsPath) const {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::wstring& windowsPath) const { return fs::exists(Host(windowsPath)); }

  std::string Catalogue() const { return ReadBytes(kInstallPath + L"\\Plugin.ini"); }
  std::string Report() const { return ReadBytes(kInstallPath + L"\\dependency.txt"); }
  std::string LogText() const { return ReadBytes(kInstallPath + L"\\instlog.txt"); }
  bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = LogText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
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

  // --- registry ---
  void CreateKey(const std::wstring& path) {
    pf::RegKey key = 0;
    ASSERT_EQ(pf::Sys().regCreateKey(pf::kHkeyLocalMachine, path, pf::kKeyAllAccess, key), 0u);
    pf::Sys().regCloseKey(key);
  }
  void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& value) {
    pf::RegKey key = 0;
    ASSERT_EQ(pf::Sys().regCreateKey(pf::kHkeyLocalMachine, path, pf::kKeyAllAccess, key), 0u);
    std::vector<std::uint8_t> data = zel::text::ToUtf16Le(value);
    data.push_back(0);
    data.push_back(0);
    pf::Sys().regSetValue(key, name, pf::kRegSz, data);
    pf::Sys().regCloseKey(key);
  }
  // Marks a client part as installed: a subkey of Selectively_Installable_Components.
  void InstallPart(const std::wstring& registryName) { CreateKey(kComponentsKey + L"\\" + registryName); }

  // --- resources ---
  // Makes the project's resource library the source of strings.
  void LoadResources() {
    const std::wstring dll = kInstallPath + L"\\MRI2924\\ZELINRES.DLL";
    fs::create_directories(Host(dll).parent_path());
    fs::copy_file(fs::path(ZEL_BIN_DIR) / "MRI2924" / "ZELINRES.DLL", Host(dll),
                  fs::copy_options::overwrite_existing);
    library_ = zel::fw::resources::LoadLibrary(dll);
    ASSERT_NE(library_, 0u);
    zel::fw::resources::SetCurrent(library_);
  }
  static std::wstring Res(std::uint32_t id) { return zel::fw::resources::LoadString(id); }

  zel::platform::testing_support::TempMachineRoot temp_;
  fs::path root_;
  std::unique_ptr<pf::posix::PosixPlatform> platform_;
  std::unique_ptr<pf::PlatformOverride> override_;
  std::uintptr_t library_ = 0;
};

} // namespace plugin_test
