#pragma once
// The Windows back end over a drive and a registry of its own, so that a test's paths and its keys
// in HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER reach scratch places and not the system's:
// scripts/wine-run maps a free drive letter to an empty directory for each test program and names
// it in ZEL_TEST_DRIVE ("T:"). Every machine empties that drive and makes two empty keys below
// HKEY_CURRENT_USER\Software\ZelinplgContract that stand for the two hives. Its drives are laid out
// one of two ways (DriveLayout): the contract suites' drive C: is the test drive itself, and the
// other tests' machine has the emulated machine root's layout, every drive and share a directory of
// the test drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <string>

#include "platform/Platform.h"
#include "platform/ProxyPlatform.h"
#include "platform/Text.h"
#include "platform/win32/Win32Platform.h"

namespace zel::test {

// Wine's ntdll has an export that Windows' lacks.
bool RunsOnWine();

// "T:" from ZEL_TEST_DRIVE, or "" when the program was not started with a test drive.
inline std::wstring TestDriveFromEnvironment() {
  const char* drive = std::getenv("ZEL_TEST_DRIVE");
  if (!drive || std::string(drive).size() != 2 || drive[1] != ':') return {};
  return std::wstring{static_cast<wchar_t>(drive[0]), L':'};
}

// Removes everything below `directory` (a path ending in a backslash), links as themselves.
void EmptyDirectory(const std::wstring& directory);

enum class DriveLayout {
  // C:\ is the test drive's root, except below the system's Windows directory (where Windows looks
  // for a profile file given without a directory); the other drives are the system's.
  kDriveC,
  // As in the emulated machine root: X:\ is the test drive's directory drive_x and \\SERVER\share
  // is unc\SERVER\share, the Windows directory is C:\Windows of the machine, and C:\ is current.
  kMachineRoot,
};

// The scratch keys that stand for the two hives, removed with everything below them at the end.
class ScratchHives {
public:
  ScratchHives();
  ~ScratchHives();
  ScratchHives(const ScratchHives&) = delete;
  ScratchHives& operator=(const ScratchHives&) = delete;

  platform::RegKey Machine() const { return machine_; }
  platform::RegKey User() const { return user_; }

private:
  platform::RegKey Make(const wchar_t* below) const;

  std::wstring path_;
  platform::RegKey machine_ = 0;
  platform::RegKey user_ = 0;
};

// Forwards to the Windows back end with the paths of the machine read as places on the test drive
// (DriveLayout) and the two hives as the scratch keys.
class DriveMappedPlatform : public platform::ProxyPlatform {
public:
  DriveMappedPlatform(platform::Platform& inner, std::wstring drive, DriveLayout layout,
                      const ScratchHives& hives)
      : ProxyPlatform(inner), drive_(std::move(drive)), layout_(layout),
        windows_(inner.windowsDirectory() + L"\\"), hives_(hives) {}

  platform::RegKey Key(platform::RegKey key) const {
    if (key == platform::kHkeyLocalMachine) return hives_.Machine();
    if (key == platform::kHkeyCurrentUser) return hives_.User();
    return key;
  }
  bool IsHive(platform::RegKey key) const {
    return key == platform::kHkeyLocalMachine || key == platform::kHkeyCurrentUser;
  }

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
    return layout_ == DriveLayout::kDriveC ? MapDriveC(path) : MapMachineRoot(path);
  }

  std::wstring MapDriveC(const std::wstring& path) const {
    if (path.size() < 2 || (path[0] != L'C' && path[0] != L'c') || path[1] != L':') return path;
    if (text::EqualsNoCase(std::wstring_view(path).substr(0, windows_.size()), windows_)) return path;
    return drive_ + path.substr(2);
  }

  std::wstring MapMachineRoot(const std::wstring& path) const {
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0])) {
      const std::wstring rest = path.substr(2);
      const std::wstring directory = drive_ + L"\\drive_" + static_cast<wchar_t>(std::towlower(path[0]));
      return rest.empty() || rest[0] == L'\\' ? directory + rest : directory + L"\\" + rest;
    }
    // \\?\ and \\.\ name the system's own objects, not a share.
    if (path.rfind(L"\\\\", 0) == 0 && (path.size() < 3 || (path[2] != L'?' && path[2] != L'.')))
      return drive_ + L"\\unc\\" + path.substr(2);
    return path;
  }

  // The machine root's Windows directories, on the machine's drive C:.
  std::wstring systemDirectory() override {
    return layout_ == DriveLayout::kMachineRoot ? L"C:\\Windows\\System32" : inner().systemDirectory();
  }
  std::wstring windowsDirectory() override {
    return layout_ == DriveLayout::kMachineRoot ? L"C:\\Windows" : inner().windowsDirectory();
  }
  std::wstring tempPath() override {
    return layout_ == DriveLayout::kMachineRoot ? L"C:\\Windows\\Temp\\" : inner().tempPath();
  }
  std::wstring currentDirectory() override {
    return layout_ == DriveLayout::kMachineRoot ? L"C:\\" : inner().currentDirectory();
  }
  platform::ErrorCode loadLibrary(const std::wstring& path, platform::LibraryHandle& library) override {
    return inner().loadLibrary(Map(path), library);
  }
  platform::ErrorCode loadResourceLibrary(const std::wstring& path,
                                          platform::LibraryHandle& library) override {
    return inner().loadResourceLibrary(Map(path), library);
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
  DriveLayout layout_;
  std::wstring windows_;
  const ScratchHives& hives_;
};

class Win32TestMachine {
public:
  explicit Win32TestMachine(DriveLayout layout = DriveLayout::kDriveC);
  ~Win32TestMachine();
  Win32TestMachine(const Win32TestMachine&) = delete;
  Win32TestMachine& operator=(const Win32TestMachine&) = delete;

  platform::Platform& Sys() { return mapped_; }
  // Another instance of the back end over the same drive and keys, as another process sees them.
  platform::Platform& Other() { return otherMapped_; }
  // The real Windows path of a path of the machine.
  std::wstring Host(const std::wstring& path) const { return mapped_.Map(path); }
  // The test drive ("T:").
  const std::wstring& Drive() const { return drive_; }

private:
  DriveLayout layout_;
  std::wstring drive_ = TestDriveFromEnvironment();
  std::wstring savedDirectory_;
  ScratchHives hives_;
  platform::win32::Win32Platform platform_;
  DriveMappedPlatform mapped_{platform_, drive_, layout_, hives_};
  platform::win32::Win32Platform otherPlatform_;
  DriveMappedPlatform otherMapped_{otherPlatform_, drive_, layout_, hives_};
};

} // namespace zel::test
