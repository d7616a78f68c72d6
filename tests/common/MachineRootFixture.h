#pragma once
// A GoogleTest fixture on a fresh machine (see TestMachine.h) for the layers that keep
// process-wide values: those of support/Globals.h are cleared before and after every test, so no
// test sees what an earlier one left.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Globals.h"
#include "tests/common/TestMachine.h"

namespace zel::test {

// Why a test is skipped where SetAnsiCodePage answers false.
inline constexpr const char* kOtherCodePage = "the system's ANSI code page is another one here; the Windows "
                                              "tests run this test under a locale that gives it";

inline void ResetGlobals() {
  g_strInstallPath.clear();
  g_strLogFile.clear();
  g_strSrcDir.clear();
  g_strSilentIni.clear();
  g_bMajorUpgrade = false;
  g_bLaunchUnnav = false;
  g_dwRequiredSpace = 0;
  g_dwProgramTimeLimit = 0xFFFFFFFF;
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

  // Makes `codePage` the machine's ANSI code page, in which it reads and writes ANSI files; false
  // when this machine cannot take it. The emulated machine reads it from its registry and takes
  // any. The Windows test machine's is the system's, which the locale of the test program sets:
  // there only that one is taken, and the tests that need another run again under a locale that
  // gives it (tests/windows/CMakeLists.txt), which ZEL_TEST_ANSI_CODE_PAGE then names.
  bool SetAnsiCodePage(const std::wstring& codePage) {
    SetString(L"System\\CurrentControlSet\\Control\\Nls\\CodePage", L"ACP", codePage);
#if defined(_WIN32)
    const std::uint32_t system = Base().ansiCodePage();
    if (const char* expected = std::getenv("ZEL_TEST_ANSI_CODE_PAGE")) {
      EXPECT_EQ(std::to_string(system), expected) << "the test program's locale gives another code page";
    }
    return std::to_wstring(system) == codePage;
#else
    return true;
#endif
  }

  // HKEY_LOCAL_MACHINE\<path>, made with the keys above it.
  void CreateKey(const std::wstring& path) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::Sys().regCreateKey(platform::kHkeyLocalMachine, path, platform::kKeyAllAccess, key),
              0u);
    EXPECT_EQ(platform::Sys().regCloseKey(key), 0u);
  }
  // A REG_SZ value of HKEY_LOCAL_MACHINE\<path>, its key made first where missing.
  void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& value) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::Sys().regCreateKey(platform::kHkeyLocalMachine, path, platform::kKeyAllAccess, key),
              0u);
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
