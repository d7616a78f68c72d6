#pragma once
// The Windows back end over a drive and a registry of its own, so that the contract suites' paths
// on drive C: and keys in HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER reach scratch places and not the
// system's: scripts/wine-run maps a free drive letter to an empty directory for each test program
// and names it in ZEL_TEST_DRIVE ("T:"). Every machine empties that drive and makes a Windows
// directory on it, and makes two empty keys below HKEY_CURRENT_USER\Software\ZelinplgContract that
// stand for the two hives. The platform it offers reads every "C:" of a path as the test drive,
// except below the system's Windows directory (where Windows looks for a profile file given without
// a directory), and the two hives as those keys.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Platform.h"
#include "platform/ProxyPlatform.h"
#include "platform/Text.h"
#include "platform/win32/Win32Platform.h"

namespace zel::test {

// Wine's ntdll has an export that Windows' lacks.
inline bool RunsOnWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// "T:" from ZEL_TEST_DRIVE, or "" when the program was not started with a test drive.
inline std::wstring TestDriveFromEnvironment() {
  const char* drive = std::getenv("ZEL_TEST_DRIVE");
  if (!drive || std::string(drive).size() != 2 || drive[1] != ':') return {};
  return std::wstring{static_cast<wchar_t>(drive[0]), L':'};
}

// Removes everything below `directory` (a path ending in a backslash), links as themselves.
inline void EmptyDirectory(const std::wstring& directory) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((directory + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = directory + name;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) EmptyDirectory(path + L"\\");
      ::RemoveDirectoryW(path.c_str());
    } else {
      ::DeleteFileW(path.c_str());
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// The scratch keys that stand for the two hives, removed with everything below them at the end.
class ScratchHives {
public:
  ScratchHives() {
    static int made = 0;
    path_ = L"Software\\ZelinplgContract\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    machine_ = Make(L"\\HKLM");
    user_ = Make(L"\\HKCU");
  }
  ~ScratchHives() {
    ::RegCloseKey(machine_);
    ::RegCloseKey(user_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
  }
  ScratchHives(const ScratchHives&) = delete;
  ScratchHives& operator=(const ScratchHives&) = delete;

  platform::RegKey Machine() const { return reinterpret_cast<platform::RegKey>(machine_); }
  platform::RegKey User() const { return reinterpret_cast<platform::RegKey>(user_); }

private:
  HKEY Make(const wchar_t* below) const {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (path_ + below).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  std::wstring path_;
  HKEY machine_ = nullptr;
  HKEY user_ = nullptr;
};

// Forwards to the Windows back end with drive C: of every path read as the test drive and the two
// hives as the scratch keys.
class DriveMappedPlatform : public platform::ProxyPlatform {
public:
  DriveMappedPlatform(platform::Platform& inner, std::wstring drive, const ScratchHives& hives)
      : ProxyPlatform(inner), drive_(std::move(drive)), windows_(inner.windowsDirectory() + L"\\"), hives_(hives) {}

  platform::RegKey Key(platform::RegKey key) const {
    if (key == platform::kHkeyLocalMachine) return hives_.Machine();
    if (key == platform::kHkeyCurrentUser) return hives_.User();
    return key;
  }
  bool IsHive(platform::RegKey key) const { return key == platform::kHkeyLocalMachine || key == platform::kHkeyCurrentUser; }

  platform::ErrorCode regCreateKey(platform::RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                   platform::RegKey& key, bool* created) override {
    return inner().regCreateKey(Key(parent), subKey, access, key, created);
  }
  platform::ErrorCode regOpenKey(platform::RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                 platform::RegKey& key) override {
    return inner().regOpenKey(Key(parent), subKey, access, key);
  }
  // A hive stays open: closing one of Windows' predefined keys closes nothing either.
  platform::ErrorCode regCloseKey(platform::RegKey key) override {
    return IsHive(key) ? platform::err::kSuccess : inner().regCloseKey(key);
  }
  platform::ErrorCode regQueryValue(platform::RegKey key, const std::wstring& name, std::uint32_t& type,
                                    std::vector<std::uint8_t>& data) override {
    return inner().regQueryValue(Key(key), name, type, data);
  }
  platform::ErrorCode regSetValue(platform::RegKey key, const std::wstring& name, std::uint32_t type,
                                  const std::vector<std::uint8_t>& data) override {
    return inner().regSetValue(Key(key), name, type, data);
  }
  platform::ErrorCode regEnumKey(platform::RegKey key, std::uint32_t index, std::wstring& name) override {
    return inner().regEnumKey(Key(key), index, name);
  }
  platform::ErrorCode regEnumValue(platform::RegKey key, std::uint32_t index, std::wstring& name,
                                   std::uint32_t& type, std::vector<std::uint8_t>& data) override {
    return inner().regEnumValue(Key(key), index, name, type, data);
  }
  platform::ErrorCode regDeleteKey(platform::RegKey key, const std::wstring& subKey) override {
    return inner().regDeleteKey(Key(key), subKey);
  }
  platform::ErrorCode regDeleteTree(platform::RegKey key, const std::wstring& subKey) override {
    return inner().regDeleteTree(Key(key), subKey);
  }
  platform::ErrorCode regDeleteValue(platform::RegKey key, const std::wstring& name) override {
    return inner().regDeleteValue(Key(key), name);
  }

  std::wstring Map(const std::wstring& path) const {
    if (path.size() < 2 || (path[0] != L'C' && path[0] != L'c') || path[1] != L':') return path;
    if (text::EqualsNoCase(std::wstring_view(path).substr(0, windows_.size()), windows_)) return path;
    return drive_ + path.substr(2);
  }

  platform::ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<platform::FileSearch>& search,
                                platform::FindData& first) override {
    return inner().findFirst(Map(pattern), search, first);
  }
  platform::ErrorCode copyFile(const std::wstring& source, const std::wstring& destination,
                               bool failIfExists) override {
    return inner().copyFile(Map(source), Map(destination), failIfExists);
  }
  platform::ErrorCode deleteFile(const std::wstring& path) override { return inner().deleteFile(Map(path)); }
  platform::ErrorCode createDirectory(const std::wstring& path) override {
    return inner().createDirectory(Map(path));
  }
  platform::ErrorCode removeDirectory(const std::wstring& path) override {
    return inner().removeDirectory(Map(path));
  }
  platform::ErrorCode getFileAttributes(const std::wstring& path, std::uint32_t& attributes) override {
    return inner().getFileAttributes(Map(path), attributes);
  }
  platform::ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) override {
    return inner().getDiskFreeSpace(Map(path), freeBytes);
  }
  platform::ErrorCode openFile(const std::wstring& path, platform::FileMode mode,
                               std::unique_ptr<platform::OpenFile>& file) override {
    return inner().openFile(Map(path), mode, file);
  }
  std::uint32_t getProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, std::uint32_t size, const std::wstring& file,
                                 platform::ErrorCode* lastError) override {
    return inner().getProfileString(section, key, defaultValue, buffer, size, Map(file), lastError);
  }
  std::uint32_t getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                  const std::wstring& file, platform::ErrorCode* lastError) override {
    return inner().getProfileSection(section, buffer, size, Map(file), lastError);
  }
  bool writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                          const std::wstring& file, platform::ErrorCode* lastError) override {
    return inner().writeProfileString(section, key, value, Map(file), lastError);
  }

private:
  std::wstring drive_;
  std::wstring windows_;
  const ScratchHives& hives_;
};

class Win32TestMachine {
public:
  Win32TestMachine() {
    if (drive_.empty()) {
      ADD_FAILURE() << "no test drive: run the test program through scripts/wine-run with ZEL_WINE_TEST_DRIVE=1";
      return;
    }
    EmptyDirectory(drive_ + L"\\");
    ::CreateDirectoryW((drive_ + L"\\Windows").c_str(), nullptr);
    wchar_t saved[MAX_PATH] = {};
    if (::GetCurrentDirectoryW(MAX_PATH, saved) > 0) savedDirectory_ = saved;
    ::SetCurrentDirectoryW((drive_ + L"\\").c_str());
  }
  ~Win32TestMachine() {
    if (!savedDirectory_.empty()) ::SetCurrentDirectoryW(savedDirectory_.c_str());
  }
  Win32TestMachine(const Win32TestMachine&) = delete;
  Win32TestMachine& operator=(const Win32TestMachine&) = delete;

  platform::Platform& Sys() { return mapped_; }
  // Another instance of the back end over the same drive and keys, as another process sees them.
  platform::Platform& Other() { return otherMapped_; }
  // The real Windows path of a path on the machine's drive C:.
  std::wstring Host(const std::wstring& path) const { return mapped_.Map(path); }

private:
  std::wstring drive_ = TestDriveFromEnvironment();
  std::wstring savedDirectory_;
  ScratchHives hives_;
  platform::win32::Win32Platform platform_;
  DriveMappedPlatform mapped_{platform_, drive_, hives_};
  platform::win32::Win32Platform otherPlatform_;
  DriveMappedPlatform otherMapped_{otherPlatform_, drive_, hives_};
};

} // namespace zel::test
