#pragma once
// What the Win32 back end's tests share: environment variables set for one test, a scratch
// directory, a fresh back end, and the build's English resource library made the current module.
#include "framework/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "framework/Backend.h"
#include "framework/Framework.h"
#include "platform/Text.h"

namespace zel::fw::testing_support {

// Sets (value) or removes (nullopt) variables of the C runtime and puts the old values back.
class EnvGuard {
public:
  EnvGuard(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Put(name, value);
    }
  }
  ~EnvGuard() {
    for (const auto& [name, old] : saved_) Put(name, old);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

private:
  static void Put(const std::string& name, const std::optional<std::string>& value) {
    _putenv_s(name.c_str(), value ? value->c_str() : ""); // "" removes it
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

class ScratchDir {
public:
  ScratchDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("zel-fw-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++Count()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Path() const { return path_.string(); }

private:
  static int& Count() {
    static int count = 0;
    return count;
  }
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class FreshBackend {
public:
  FreshBackend() { detail::ResetBackendForTesting(); }
  ~FreshBackend() { detail::ResetBackendForTesting(); }
};

// A directory of the build as Windows names it: the build's own paths are the host's, which Wine
// shows on drive Z:.
inline std::wstring BuildPath(const std::string& path) {
  std::wstring wide = text::FromUtf8(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide.rfind(L"\\", 0) == 0 ? L"Z:" + wide : wide;
}

// The build's resource library of `directory` (default: the English one), current for the
// object's lifetime.
class LoadedResources {
public:
  explicit LoadedResources(const std::string& directory = "MRI2924") {
    library_ =
        resources::LoadLibrary(BuildPath(std::string(ZEL_BIN_DIR) + "/" + directory + "/ZELINRES.DLL"));
    EXPECT_NE(library_, 0u) << "no resource library in " << ZEL_BIN_DIR << "/" << directory;
    resources::SetCurrent(library_);
  }
  ~LoadedResources() { resources::FreeLibrary(library_); }
  LoadedResources(const LoadedResources&) = delete;
  LoadedResources& operator=(const LoadedResources&) = delete;

private:
  std::uintptr_t library_ = 0;
};

} // namespace zel::fw::testing_support
