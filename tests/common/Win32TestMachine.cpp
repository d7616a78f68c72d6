// The Windows calls of the test machine, kept out of its header so that the tests that include it
// do not see the macros of <windows.h> (LoadString, MessageBox...) over the framework's names.
#include "platform/win32/Win32Calls.h"
#include "tests/common/Win32TestMachine.h"

namespace zel::test {

bool RunsOnWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void EmptyDirectory(const std::wstring& directory) {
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

ScratchHives::ScratchHives() {
  static int made = 0;
  path_ = L"Software\\ZelinplgContract\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
          std::to_wstring(++made);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  machine_ = Make(L"\\HKLM");
  user_ = Make(L"\\HKCU");
}

ScratchHives::~ScratchHives() {
  ::RegCloseKey(reinterpret_cast<HKEY>(machine_));
  ::RegCloseKey(reinterpret_cast<HKEY>(user_));
  ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
}

platform::RegKey ScratchHives::Make(const wchar_t* below) const {
  HKEY key = nullptr;
  EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (path_ + below).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return reinterpret_cast<platform::RegKey>(key);
}

Win32TestMachine::Win32TestMachine(DriveLayout layout) : layout_(layout) {
  if (drive_.empty()) {
    ADD_FAILURE()
        << "no test drive: run the test program through scripts/wine-run with ZEL_WINE_TEST_DRIVE=1";
    return;
  }
  EmptyDirectory(drive_ + L"\\");
  wchar_t saved[MAX_PATH] = {};
  if (::GetCurrentDirectoryW(MAX_PATH, saved) > 0) savedDirectory_ = saved;
  if (layout_ == DriveLayout::kDriveC) {
    ::CreateDirectoryW((drive_ + L"\\Windows").c_str(), nullptr);
  } else {
    // The directories a fresh machine root starts with.
    for (const wchar_t* made : {L"C:", L"C:\\Windows", L"C:\\Windows\\System32", L"C:\\Windows\\Temp"})
      ::CreateDirectoryW(Host(made).c_str(), nullptr);
  }
  ::SetCurrentDirectoryW(Host(L"C:\\").c_str());
}

Win32TestMachine::~Win32TestMachine() {
  if (!savedDirectory_.empty()) ::SetCurrentDirectoryW(savedDirectory_.c_str());
}

} // namespace zel::test
