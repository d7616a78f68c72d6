// The registry calls of the POSIX back end; the store behind them is RegistryStore.
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/RegistryStore.h"

namespace zel::platform::posix {

// Forwards each registry call of the POSIX back end to the store that registry() returns, passing
// the arguments through and returning its ErrorCode unchanged, so every rule on keys, values and
// transactions is the store's. ReadAnsiCodePage uses this path for the ANSI code page: regOpenKey,
// then regQueryValue, then regCloseKey.
ErrorCode PosixPlatform::regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                      RegKey& key, bool* created) {
  return registry().CreateKey(parent, subKey, access, key, created);
}

// ReadAnsiCodePage calls this with kHkeyLocalMachine and kKeyQueryValue; any answer other than
// kSuccess makes it use code page 1252.
ErrorCode PosixPlatform::regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                    RegKey& key) {
  return registry().OpenKey(parent, subKey, access, key);
}

ErrorCode PosixPlatform::regCloseKey(RegKey key) { return registry().CloseKey(key); }

// On success, CodePageFromValue reads a REG_DWORD `data` as four little-endian bytes and a REG_SZ
// or REG_EXPAND_SZ `data` as UTF-16LE digits; other types give 0.
ErrorCode PosixPlatform::regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                       std::vector<std::uint8_t>& data) {
  return registry().QueryValue(key, name, type, data);
}

ErrorCode PosixPlatform::regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) {
  return registry().SetValue(key, name, type, data);
}

ErrorCode PosixPlatform::regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) {
  return registry().EnumKey(key, index, name);
}

ErrorCode PosixPlatform::regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                      std::uint32_t& type, std::vector<std::uint8_t>& data) {
  return registry().EnumValue(key, index, name, type, data);
}

ErrorCode PosixPlatform::regDeleteKey(RegKey key, const std::wstring& subKey) {
  return registry().DeleteKey(key, subKey);
}

ErrorCode PosixPlatform::regDeleteTree(RegKey key, const std::wstring& subKey) {
  return registry().DeleteTree(key, subKey);
}

ErrorCode PosixPlatform::regDeleteValue(RegKey key, const std::wstring& name) {
  return registry().DeleteValue(key, name);
}

ErrorCode PosixPlatform::regBeginTransaction() { return registry().BeginTransaction(); }

ErrorCode PosixPlatform::regEndTransaction(bool commit) { return registry().EndTransaction(commit); }

} // namespace zel::platform::posix
