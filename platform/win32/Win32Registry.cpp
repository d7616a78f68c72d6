// The registry of the Windows back end: RegCreateKeyExW, RegOpenKeyExW and their companions, and
// SHDeleteKeyW; a registry transaction is a KTM transaction (CreateTransaction) through which keys
// are created, opened and deleted while it is open. Every call sees the registry view of the
// process's own bitness, the view regedit and reg of the same machine use.
#include "platform/win32/Win32Calls.h" // first: the Windows headers below build on it
#include <ktmw32.h>
#include <shlwapi.h>

#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

// The interface keeps the predefined keys as the 32-bit numbers Windows gives them; a 64-bit
// HKEY holds them sign-extended. Every other key is a handle Windows gave out.
HKEY ToHkey(RegKey key) {
  if (key >= kHkeyClassesRoot && key <= 0x80000006u)
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(static_cast<std::uint32_t>(key))));
  return reinterpret_cast<HKEY>(key);
}

RegKey FromHkey(HKEY key) { return reinterpret_cast<RegKey>(key); }

HANDLE TransactionOf(std::uintptr_t transaction) { return reinterpret_cast<HANDLE>(transaction); }

bool RunsOnWine() {
  static const bool wine = [] {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

} // namespace

ErrorCode Win32Platform::regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                      RegKey& key, bool* created) {
  HKEY result = nullptr;
  DWORD disposition = 0;
  const LSTATUS rc = transaction_ != 0
                         ? ::RegCreateKeyTransactedW(ToHkey(parent), subKey.c_str(), 0, nullptr,
                                                     REG_OPTION_NON_VOLATILE, access, nullptr, &result,
                                                     &disposition, TransactionOf(transaction_), nullptr)
                         : ::RegCreateKeyExW(ToHkey(parent), subKey.c_str(), 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, access, nullptr, &result, &disposition);
  key = rc == ERROR_SUCCESS ? FromHkey(result) : 0;
  if (created) *created = rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return static_cast<ErrorCode>(rc);
}

ErrorCode Win32Platform::regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                    RegKey& key) {
  HKEY result = nullptr;
  const LSTATUS rc = transaction_ != 0
                         ? ::RegOpenKeyTransactedW(ToHkey(parent), subKey.c_str(), 0, access, &result,
                                                   TransactionOf(transaction_), nullptr)
                         : ::RegOpenKeyExW(ToHkey(parent), subKey.c_str(), 0, access, &result);
  key = rc == ERROR_SUCCESS ? FromHkey(result) : 0;
  return static_cast<ErrorCode>(rc);
}

ErrorCode Win32Platform::regCloseKey(RegKey key) {
  return static_cast<ErrorCode>(::RegCloseKey(ToHkey(key)));
}

ErrorCode Win32Platform::regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                       std::vector<std::uint8_t>& data) {
  data.clear();
  // The value may grow between asking its size and reading it: ask again until it fits.
  for (;;) {
    DWORD valueType = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS rc = ::RegQueryValueExW(ToHkey(key), name.c_str(), nullptr, &valueType,
                                          data.empty() ? nullptr : data.data(), &size);
    if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && data.empty() && size > 0)) {
      data.resize(size);
      continue;
    }
    if (rc != ERROR_SUCCESS) {
      data.clear();
      return static_cast<ErrorCode>(rc);
    }
    data.resize(size);
    type = valueType;
    return err::kSuccess;
  }
}

ErrorCode Win32Platform::regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) {
  return static_cast<ErrorCode>(
      ::RegSetValueExW(ToHkey(key), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())));
}

ErrorCode Win32Platform::regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) {
  wchar_t buffer[256]; // a key name has at most 255 characters
  DWORD length = 256;
  const LSTATUS rc = ::RegEnumKeyExW(ToHkey(key), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
  if (rc == ERROR_SUCCESS) name.assign(buffer, length);
  return static_cast<ErrorCode>(rc);
}

ErrorCode Win32Platform::regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                      std::uint32_t& type, std::vector<std::uint8_t>& data) {
  for (;;) {
    DWORD maxName = 0, maxData = 0;
    LSTATUS rc = ::RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, &maxName, &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<ErrorCode>(rc);
    std::wstring buffer(maxName + 1, L'\0');
    DWORD nameLength = maxName + 1;
    data.assign(maxData, 0);
    DWORD size = maxData;
    DWORD valueType = 0;
    rc = ::RegEnumValueW(ToHkey(key), index, buffer.data(), &nameLength, nullptr, &valueType,
                         data.empty() ? nullptr : data.data(), &size);
    // A value written between the two calls may be longer than the key said: ask again.
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) {
      data.clear();
      return static_cast<ErrorCode>(rc);
    }
    name.assign(buffer.data(), nameLength);
    data.resize(size);
    type = valueType;
    return err::kSuccess;
  }
}

ErrorCode Win32Platform::regDeleteKey(RegKey key, const std::wstring& subKey) {
  if (transaction_ != 0)
    return static_cast<ErrorCode>(
        ::RegDeleteKeyTransactedW(ToHkey(key), subKey.c_str(), 0, 0, TransactionOf(transaction_), nullptr));
  return static_cast<ErrorCode>(::RegDeleteKeyW(ToHkey(key), subKey.c_str()));
}

ErrorCode Win32Platform::regDeleteTree(RegKey key, const std::wstring& subKey) {
  if (transaction_ == 0) return static_cast<ErrorCode>(::SHDeleteKeyW(ToHkey(key), subKey.c_str()));
  // Inside a transaction the tree is emptied through a key opened in it, then the key goes.
  RegKey opened = 0;
  if (ErrorCode rc = regOpenKey(key, subKey, KEY_ALL_ACCESS, opened); rc != err::kSuccess) return rc;
  const LSTATUS emptied = ::RegDeleteTreeW(ToHkey(opened), nullptr);
  (void)regCloseKey(opened); // the key was opened just now
  if (emptied != ERROR_SUCCESS) return static_cast<ErrorCode>(emptied);
  return regDeleteKey(key, subKey);
}

ErrorCode Win32Platform::regDeleteValue(RegKey key, const std::wstring& name) {
  return static_cast<ErrorCode>(::RegDeleteValueW(ToHkey(key), name.c_str()));
}

ErrorCode Win32Platform::regBeginTransaction() {
  if (transaction_ != 0) return err::kInvalidFunction;
  // Wine's registry takes no part in transactions: its transacted calls answer
  // ERROR_CALL_NOT_IMPLEMENTED, and some never return. Callers then write one value after the other.
  if (RunsOnWine()) return err::kCallNotImplemented;
  HANDLE transaction = ::CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
  if (transaction == INVALID_HANDLE_VALUE) return LastError();
  transaction_ = reinterpret_cast<std::uintptr_t>(transaction);
  return err::kSuccess;
}

ErrorCode Win32Platform::regEndTransaction(bool commit) {
  if (transaction_ == 0) return err::kInvalidFunction;
  HANDLE transaction = TransactionOf(transaction_);
  transaction_ = 0;
  const ErrorCode rc =
      Checked(commit ? ::CommitTransaction(transaction) : ::RollbackTransaction(transaction));
  ::CloseHandle(transaction);
  return rc;
}

} // namespace zel::platform::win32
