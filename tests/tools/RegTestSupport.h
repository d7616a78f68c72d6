#pragma once
// A fresh machine root for the registry-tool tests, made the current platform for the test's
// lifetime; and small helpers to read what the registry then holds.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::regtest {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-regtool-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// The process's default platform is made on first use from ZELINPLG_ROOT; pointing that at a
// temporary root first keeps every test away from the user's own machine root.
class Machine {
public:
  const std::string& Root() const { return dir_.Path(); }
  platform::Platform& Sys() { return sys_; }

  bool KeyExists(platform::RegKey root, const std::wstring& path) {
    platform::RegKey key = 0;
    if (sys_.regOpenKey(root, path, platform::kKeyRead, key) != 0) return false;
    sys_.regCloseKey(key);
    return true;
  }
  // The value's type and data; false when the key or the value is missing.
  bool Value(platform::RegKey root, const std::wstring& path, const std::wstring& name, std::uint32_t& type,
             Bytes& data) {
    platform::RegKey key = 0;
    if (sys_.regOpenKey(root, path, platform::kKeyRead, key) != 0) return false;
    bool found = sys_.regQueryValue(key, name, type, data) == 0;
    sys_.regCloseKey(key);
    return found;
  }
  std::vector<std::wstring> Subkeys(platform::RegKey root, const std::wstring& path) {
    std::vector<std::wstring> names;
    platform::RegKey key = 0;
    if (sys_.regOpenKey(root, path, platform::kKeyRead, key) != 0) return names;
    std::wstring name;
    for (std::uint32_t i = 0; sys_.regEnumKey(key, i, name) == 0; ++i) names.push_back(name);
    sys_.regCloseKey(key);
    return names;
  }

private:
  static bool PointDefaultRootAt(const std::string& path) {
    return ::setenv("ZELINPLG_ROOT", path.c_str(), 1) == 0;
  }

  TempDir dir_;
  bool rootSet_ = PointDefaultRootAt(dir_.Path());
  platform::posix::PosixPlatform sys_{dir_.Path()};
  platform::PlatformOverride override_{sys_};
};

inline Bytes Utf16(const std::wstring& s, bool terminated = true) {
  Bytes b = text::ToUtf16Le(s);
  if (terminated) b.insert(b.end(), {0, 0});
  return b;
}

} // namespace zel::regtest
