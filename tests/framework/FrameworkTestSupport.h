#pragma once
// Helpers shared by the framework tests: environment variables set for one test, a temporary
// directory, whole-file reads, and a fresh back end chosen from the environment.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include "framework/Backend.h"
#include "framework/Framework.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace zel::fw::testing_support {

using TempDir = zel::test::TempDir;

// Sets (value) or removes (nullopt) variables and puts the old values back at the end.
class EnvGuard {
public:
  EnvGuard(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [name, value] : vars) Set(name, value);
  }
  ~EnvGuard() {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void Set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }

private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The environment of a run without any display.
inline EnvGuard NoDisplay() {
  return EnvGuard{
      {"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Drops the back end of an earlier test so that the next window chooses from the environment.
class FreshBackend {
public:
  FreshBackend() { detail::ResetBackendForTesting(); }
  ~FreshBackend() { detail::ResetBackendForTesting(); }
};

// A machine root holding a resource library of the build (default: the English one) at
// C:\Vantix\<directory>\ZELINRES.DLL, loaded through the platform layer and made the current
// module for the object's lifetime. `directory` is the library's directory below build/bin.
class LoadedResources {
public:
  explicit LoadedResources(const std::string& directory = "MRI2924",
                           const std::string& file = "ZELINRES.DLL") {
    const std::filesystem::path dir = std::filesystem::path(root_.Path()) / "drive_c" / "Vantix" / directory;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(ZEL_BIN_DIR) / directory / file, dir / "ZELINRES.DLL");
    library_ = resources::LoadLibrary(L"C:\\Vantix\\" + text::FromUtf8(directory) + L"\\ZELINRES.DLL");
    resources::SetCurrent(library_);
  }
  ~LoadedResources() { resources::FreeLibrary(library_); }
  LoadedResources(const LoadedResources&) = delete;
  LoadedResources& operator=(const LoadedResources&) = delete;

  std::uintptr_t Library() const { return library_; }

private:
  TempDir root_;
  platform::posix::PosixPlatform platform_{root_.Path()};
  platform::PlatformOverride override_{platform_};
  std::uintptr_t library_ = 0;
};

} // namespace zel::fw::testing_support
