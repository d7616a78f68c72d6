#pragma once
// The back ends a contract suite runs against in this build: each one a platform over a machine of
// its own whose drive C: starts empty but for C:\Windows, with C:\ as the current directory. On
// Linux that is the POSIX back end over a fresh machine root; on Windows the Windows back end over
// the test drive (Win32TestMachine.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#if defined(_WIN32)
#include "platform/win32/Win32Calls.h"
#include "tests/common/Win32TestMachine.h"
#else
#include <unistd.h>

#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"
#endif

namespace zel::test {

struct ContractMachine {
  virtual ~ContractMachine() = default;
  virtual platform::Platform& Sys() = 0;
  // Another instance of the back end over the same machine, as another process sees it.
  virtual platform::Platform& Other() = 0;
  // Where a file of the machine is on the host, for tests that change it behind the platform's back.
  virtual std::filesystem::path HostPath(const std::wstring& windowsPath) = 0;
  // Why this machine cannot make symbolic links, or "" when it can.
  virtual std::string NoLinks() const { return {}; }
  // Makes `name` a symbolic link to `target` (both Windows paths on the machine).
  virtual void Link(const std::wstring& target, const std::wstring& name) = 0;
  // Why this machine's system is known to answer `call` on `input` unlike Windows (a recorded
  // defect of Wine), or "" when it is expected to answer as Windows does. A case with a reason is
  // left out, with the reason in the test's output.
  virtual std::string Defect(std::string_view call, std::wstring_view input) const {
    (void)call;
    (void)input;
    return {};
  }
};

// True, after printing the reason, when `machine` is known to answer this case unlike Windows.
inline bool LeavesOut(const ContractMachine& machine, std::string_view call, std::wstring_view input) {
  const std::string reason = machine.Defect(call, input);
  if (reason.empty()) return false;
  std::cout << "[ DEFECT   ] " << call << " " << text::ToUtf8(input) << ": " << reason << "\n";
  return true;
}

#if defined(_WIN32)
// Where Wine 8 answers unlike Windows (WINDOWS-SEMANTICS.md says which is Windows'); docs/windows.md
// lists them.
struct WineDefect {
  std::string_view call;
  std::wstring_view input;
  std::string_view reason;
};
inline constexpr WineDefect kWineDefects[] = {
    {"findFirst", L"C:\\missing\\",
     "Wine answers 2 for a trailing backslash after a missing directory; Windows 3"},
    {"findFirst", L"C:\\top.txt\\*", "Wine answers 123 when the directory part is a file; Windows 267"},
    {"findFirst", L"C:\\top.txt\\x", "Wine answers 123 when the directory part is a file; Windows 267"},
    {"findFirst", L"C:\\dir\\a|b", "Wine looks a name with '|' up (2); Windows refuses it (123)"},
    {"findFirst", L"C:\\dir\\?", "Wine's '?' does not match '..' as if it were named '.'"},
    {"findFirst", L"*.", "Wine's mask ending in '.' does not keep to names without an extension"},
    {"findFirst", L"read*.", "Wine's mask ending in '.' does not keep to names without an extension"},
    {"findFirst", L"*.htm",
     "Wine matches the mask against its own short names (PAGE~1.HTM); a volume without 8.3 names does not"},
    {"findFirst", L"????.*", "Wine's '?' before '.' does not match shorter names, '.' or '..'"},
    {"findFirst", L"?????", "Wine's '?' at the end of a mask does not match shorter names"},
    {"removeDirectory", L"C:\\...\\x\\..", "Wine removes the root directory of a drive; Windows refuses (5)"},
    {"getDiskFreeSpace", L"C:\\missing", "Wine answers 2 for a missing directory; Windows 3"},
    {"regBeginTransaction", L"", "Wine's CreateTransaction is a stub: the transacted calls write at once"},
    {"regEnumKey", L"(order)",
     "Wine sorts subkeys by their lower-case names ('_' before the letters); Windows upper-cases"},
    {"regEnumValue", L"(order)", "Wine lists values sorted by name; Windows in the order they were made"},
    {"regCreateKey", L"a name of 256 characters",
     "Wine makes a key whose name is longer than 255 characters; Windows answers 87"},
    {"regCreateKey", L"\\leading",
     "Wine makes a key from a path with a leading backslash; Windows answers 161"},
    {"regCreateKey", L"double\\\\slash",
     "Wine makes a key from a path with an empty component; Windows answers 161"},
    {"regCreateKey", L"(below a key opened to read)",
     "Wine creates a subkey through a handle without KEY_CREATE_SUB_KEY; Windows answers 5"},
    {"regDeleteTree", L"",
     "Wine's RegDeleteKeyW(key, \"\") deletes nothing, so SHDeleteKeyW(key, \"\") empties the key and keeps "
     "it"},
    {"regDeleteKey", L"",
     "Wine answers 0 to RegDeleteKeyW(key, \"\") and deletes nothing; Windows deletes the key itself"},
    {"getProfileString", L"", "Wine reads no file and gives the default; Windows 0 with 5"},
    {"getProfileString", L".", "Wine reads no file and gives the default; Windows 0 with 5"},
    {"getProfileString", L"..", "Wine reads no file and gives the default; Windows 0 with 5"},
    {"getProfileString", L"C:\\dir", "Wine gives the default for a directory; Windows 0 with 5"},
    {"getProfileString", L"C:\\dir\\", "Wine gives the default for a directory; Windows 0 with 5"},
    {"getProfileString", L"C:\\", "Wine gives the default for a directory; Windows 0 with 5"},
    {"getProfileString", L"*", "Wine gives the default for a wildcard name; Windows 0 with 123"},
    {"getProfileString", L"?", "Wine gives the default for a wildcard name; Windows 0 with 123"},
    {"getProfileString", L"C:\\dir\\*.ini", "Wine gives the default for a wildcard name; Windows 0 with 123"},
    {"getProfileString", L"C:\\C:\\", "Wine gives the default and 2 for an invalid name; Windows 0 with 123"},
    {"getProfileString", L"a path longer than MAX_PATH", "Wine gives the default and 2; Windows 0 with 3"},
    {"getProfileString", L"a value longer than the buffer",
     "Wine sets no error when it cuts a value; Windows 234"},
    {"getProfileString", L"(blanks inside quotes)",
     "Wine drops the blanks inside a quoted value; Windows keeps them"},
    {"writeProfileString", L"(a character the code page lacks)",
     "Wine writes a look-alike of a character the ANSI code page lacks (best fit); Windows '?'"},
    {"getProfileString", L"(a rewrite of the same size)",
     "Wine keeps a file it parsed while its size and write time stay the same, so a rewrite of the same size "
     "within "
     "one tick of the file system's clock is not seen; Windows reads the file again"},
    {"writeProfileString", L"C:\\dir\\new.ini", "Wine sets no error when it makes a new file; Windows 2"},
    {"writeProfileString", L"bare.ini", "Wine sets no error when it makes a new file; Windows 2"},
    {"writeProfileString", L"C:\\dir\\app.ini",
     "Wine leaves 87 as the last error of a write that succeeded; Windows 0"},
    {"writeProfileString", L"C:\\dir\\gone.ini",
     "Wine makes no file when deleting from a missing one; Windows an empty one"},
    {"writeProfileString", L"C:\\dir\\gone2.ini",
     "Wine makes no file when deleting from a missing one; Windows an empty one"},
    {"writeProfileString", L"(flush)", "Wine sets 2 as the last error of the flush call; Windows none"},
    {"writeProfileString", L"(edit in place)",
     "Wine writes the whole file anew (CR LF everywhere); Windows edits the lines it changes"},
};

// Where the Windows test machine cannot be the machine the suites expect, on Windows and Wine alike.
inline constexpr WineDefect kTestMachineLimits[] = {
    {"regOpenKey", L"HKEY_USERS\\.DEFAULT",
     "the test machine's registry is the system's, which has HKEY_USERS (the emulated one has not)"},
    {"regDeleteTree", L"HKEY_LOCAL_MACHINE",
     "the test machine's hives are keys of the system's registry, which may be deleted"},
};

struct Win32ContractMachine : ContractMachine {
  Win32TestMachine machine;
  platform::Platform& Sys() override { return machine.Sys(); }
  platform::Platform& Other() override { return machine.Other(); }
  std::filesystem::path HostPath(const std::wstring& windowsPath) override {
    return machine.Host(windowsPath);
  }
  std::string NoLinks() const override {
    return RunsOnWine()
               ? "Wine 8 makes no symbolic links (CreateSymbolicLinkW answers TRUE and makes nothing)"
               : "";
  }
  void Link(const std::wstring& target, const std::wstring& name) override {
    const std::wstring to = machine.Host(target), at = machine.Host(name);
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    const DWORD flags = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? SYMBOLIC_LINK_FLAG_DIRECTORY
                            : 0;
    ASSERT_TRUE(::CreateSymbolicLinkW(at.c_str(), to.c_str(), flags)) << ::GetLastError();
  }
  std::string Defect(std::string_view call, std::wstring_view input) const override {
    for (const WineDefect& limit : kTestMachineLimits)
      if (limit.call == call && limit.input == input) return std::string(limit.reason);
    if (!RunsOnWine()) return {};
    for (const WineDefect& defect : kWineDefects)
      if (defect.call == call && defect.input == input) return std::string(defect.reason);
    return {};
  }
};
#else
struct PosixContractMachine : ContractMachine {
  TempDir root;
  platform::posix::PosixPlatform platform{root.Path()};
  platform::Platform& Sys() override { return platform; }
  platform::Platform& Other() override {
    if (!other) other = std::make_unique<platform::posix::PosixPlatform>(root.Path());
    return *other;
  }
  std::unique_ptr<platform::posix::PosixPlatform> other;
  std::filesystem::path HostPath(const std::wstring& windowsPath) override {
    return platform.root().Resolve(windowsPath).hostPath;
  }
  void Link(const std::wstring& target, const std::wstring& name) override {
    const std::string to = platform.root().Resolve(target).hostPath;
    const std::string at = platform.root().Resolve(name).hostPath;
    ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0) << at;
  }
};
#endif

struct ContractBackend {
  const char* name;
  std::function<std::unique_ptr<ContractMachine>()> make;
};

inline void PrintTo(const ContractBackend& backend, std::ostream* os) { *os << backend.name; }

// The back ends of this build, for INSTANTIATE_TEST_SUITE_P.
inline std::vector<ContractBackend> ContractBackends() {
#if defined(_WIN32)
  return {{"win32", [] { return std::unique_ptr<ContractMachine>(new Win32ContractMachine); }}};
#else
  return {{"posix", [] { return std::unique_ptr<ContractMachine>(new PosixContractMachine); }}};
#endif
}

inline std::string ContractBackendName(const ::testing::TestParamInfo<ContractBackend>& info) {
  return info.param.name;
}

} // namespace zel::test
