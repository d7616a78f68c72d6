#pragma once
// A GoogleTest fixture on a fresh machine (see TestMachine.h) for the layers that keep
// process-wide values: those of support/Globals.h are cleared before and after every test, so no
// test sees what an earlier one left.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Globals.h"
#include "tests/common/TestMachine.h"

namespace zel::test {

inline void ResetGlobals() {
  g_strInstallPath.clear();
  g_strLogFile.clear();
  g_strSrcDir.clear();
  g_strSilentIni.clear();
  g_bMajorUpgrade = false;
  g_bLaunchUnnav = false;
  g_dwRequiredSpace = 0;
}

class MachineRootTest : public ::testing::Test {
protected:
  explicit MachineRootTest(const std::string& prefix = "zel-root") : machine_(prefix) { ResetGlobals(); }
  ~MachineRootTest() override { ResetGlobals(); }

  // The machine's own platform, below any wrapper a test puts in front of it.
  platform::Platform& Base() { return machine_.Base(); }
  std::filesystem::path Host(const std::wstring& windowsPath) const { return machine_.Host(windowsPath); }
  std::string ReadBytes(const std::wstring& windowsPath) const { return ReadHostFile(Host(windowsPath)); }
  void WriteBytes(const std::wstring& windowsPath, const std::string& bytes) {
    WriteHostFile(Host(windowsPath), bytes);
  }
  bool Exists(const std::wstring& windowsPath) const { return std::filesystem::exists(Host(windowsPath)); }

  // HKEY_LOCAL_MACHINE\<path>, made with the keys above it.
  void CreateKey(const std::wstring& path) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::Sys().regCreateKey(platform::kHkeyLocalMachine, path, platform::kKeyAllAccess, key), 0u);
    EXPECT_EQ(platform::Sys().regCloseKey(key), 0u);
  }
  // A REG_SZ value of HKEY_LOCAL_MACHINE\<path>, its key made first where missing.
  void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& value) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::Sys().regCreateKey(platform::kHkeyLocalMachine, path, platform::kKeyAllAccess, key), 0u);
    std::vector<std::uint8_t> data = text::ToUtf16Le(value);
    data.push_back(0);
    data.push_back(0);
    EXPECT_EQ(platform::Sys().regSetValue(key, name, platform::kRegSz, data), 0u);
    EXPECT_EQ(platform::Sys().regCloseKey(key), 0u);
  }

  TestMachine machine_;
  const std::filesystem::path root_{machine_.Root()};
};

} // namespace zel::test
