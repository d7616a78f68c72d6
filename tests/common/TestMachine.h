#pragma once
// A fresh machine per test, made the current platform, with helpers that reach and read its files
// as the host sees them. On Linux it is a machine root in a temporary directory removed with
// everything in it at the end, ZELINPLG_ROOT pointed at it, under a PosixPlatform. On Windows it is
// the Windows back end over the test drive and scratch keys, laid out as a machine root
// (Win32TestMachine.h).
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "platform/Platform.h"
#include "platform/Text.h"
#if defined(_WIN32)
#include "tests/common/Win32MachinePrograms.h"
#include "tests/common/Win32TestMachine.h"
#else
#include "platform/posix/PosixPlatform.h"
#endif

namespace zel::test {

// Sets or removes a variable of this process's environment, as getenv and the programs it starts
// see it.
inline void SetEnvironment(const std::string& name, const std::string& value) {
#if defined(_WIN32)
  ::_putenv_s(name.c_str(), value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}
inline void UnsetEnvironment(const std::string& name) {
#if defined(_WIN32)
  ::_putenv_s(name.c_str(), ""); // an empty value removes the variable
#else
  ::unsetenv(name.c_str());
#endif
}

#if defined(_WIN32)
// Leaves the current test out on Windows, where the test machine is the system with scratch
// places, not an emulation: `why` names what the test needs that only the emulation gives.
#define ZEL_NEEDS_EMULATED_MACHINE(why) GTEST_SKIP() << "needs the emulated machine: " << (why)
// Leaves the current test out under Wine, which answers unlike Windows as `why` says
// (docs/windows.md lists these).
#define ZEL_WINE_DEFECT(why)                                                                                 \
  if (::zel::test::RunsOnWine()) GTEST_SKIP() << "Wine defect: " << (why)

class TestMachine {
public:
  explicit TestMachine(const std::string& prefix = "zel-root") { (void)prefix; }

  const std::filesystem::path& Root() const { return root_; }
  platform::Platform& Base() { return programs_; }
  std::filesystem::path Host(const std::wstring& windowsPath) const { return machine_.Host(windowsPath); }

private:
  Win32TestMachine machine_{DriveLayout::kMachineRoot};
  MachineProgramsPlatform programs_{machine_.Sys()};
  std::filesystem::path root_{machine_.Drive().empty() ? std::wstring() : machine_.Drive() + L"\\"};
  platform::PlatformOverride override_{programs_};
};
#else
#define ZEL_NEEDS_EMULATED_MACHINE(why) (void)(why)
#define ZEL_WINE_DEFECT(why) (void)(why)

// A temporary directory, removed with everything in it at the end.
class TempDir {
public:
  explicit TempDir(const std::string& prefix = "zel-root") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec, ignored;
    // Read-only entries made by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(
          it->path(), std::filesystem::perms::owner_all,
          std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// ZELINPLG_ROOT set for the object's lifetime, its old value (or absence) put back at the end.
class RootVariable {
public:
  explicit RootVariable(const std::string& root) {
    if (const char* old = std::getenv(kName)) old_ = old;
    ::setenv(kName, root.c_str(), 1);
  }
  ~RootVariable() {
    if (old_)
      ::setenv(kName, old_->c_str(), 1);
    else
      ::unsetenv(kName);
  }
  RootVariable(const RootVariable&) = delete;
  RootVariable& operator=(const RootVariable&) = delete;

private:
  static constexpr const char* kName = "ZELINPLG_ROOT";
  std::optional<std::string> old_;
};

// The process's default platform is made on first use from ZELINPLG_ROOT: pointing that at the
// temporary root keeps a stray Sys() away from the user's own machine root.
class TestMachine {
public:
  explicit TestMachine(const std::string& prefix = "zel-root") : dir_(prefix) {}

  const std::filesystem::path& Root() const { return root_; }
  platform::Platform& Base() { return posix_; }
  platform::posix::PosixPlatform& Posix() { return posix_; }

  // Host path of a Windows path ("D:\x", "\\SERVER\share\x"), components as given.
  std::filesystem::path Host(const std::wstring& windowsPath) const {
    std::filesystem::path p;
    std::wstring rest;
    if (windowsPath.rfind(L"\\\\", 0) == 0) {
      p = root_ / "unc";
      rest = windowsPath.substr(2);
    } else {
      p = root_ / ("drive_" + std::string(1, static_cast<char>(std::tolower(windowsPath[0]))));
      rest = windowsPath.size() > 3 ? windowsPath.substr(3) : L"";
    }
    std::size_t start = 0;
    while (start < rest.size()) {
      std::size_t end = rest.find(L'\\', start);
      if (end == std::wstring::npos) end = rest.size();
      p /= text::ToUtf8(rest.substr(start, end - start));
      start = end + 1;
    }
    return p;
  }

private:
  TempDir dir_;
  std::filesystem::path root_{dir_.Path()};
  RootVariable variable_{dir_.Path()};
  platform::posix::PosixPlatform posix_{dir_.Path()};
  platform::PlatformOverride override_{posix_};
};
#endif

inline std::string ReadHostFile(const std::filesystem::path& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file, making its directories first.
inline void WriteHostFile(const std::filesystem::path& hostPath, const std::string& bytes) {
  std::filesystem::create_directories(hostPath.parent_path());
  std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace zel::test
