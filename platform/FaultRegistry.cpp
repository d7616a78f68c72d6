// The registry calls of FaultPlatform: each failing call is matched by the full path of the key it
// touches, which the wrapper keeps for every handle it saw opened.
#include "platform/FaultPlatform.h"

namespace zel::platform {

namespace {

const wchar_t* RootName(RegKey key) {
  switch (key) {
    case kHkeyClassesRoot: return L"HKCR";
    case kHkeyCurrentUser: return L"HKCU";
    case kHkeyLocalMachine: return L"HKLM";
    case kHkeyUsers: return L"HKU";
    case kHkeyCurrentConfig: return L"HKCC";
    default: return nullptr;
  }
}

std::wstring Joined(const std::wstring& path, const std::wstring& name) { return path + L"\\" + name; }

} // namespace

std::wstring FaultPlatform::KeyPath(RegKey key) const {
  if (const wchar_t* root = RootName(key)) return root;
  auto it = keys_.find(key);
  return it == keys_.end() ? L"?" : it->second;
}

std::wstring FaultPlatform::SubKeyPath(RegKey parent, const std::wstring& subKey) const {
  std::wstring path = KeyPath(parent);
  // A subkey path written with a leading or trailing backslash names the same key.
  std::size_t start = 0, end = subKey.size();
  while (start < end && subKey[start] == L'\\') ++start;
  while (end > start && subKey[end - 1] == L'\\') --end;
  if (end > start) path += L"\\" + subKey.substr(start, end - start);
  return path;
}

ErrorCode FaultPlatform::regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey& key,
                                      bool* created) {
  const std::wstring path = SubKeyPath(parent, subKey);
  if (ErrorCode e = Check(L"regCreateKey", path)) {
    key = 0;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::regCreateKey(parent, subKey, access, key, created);
  if (rc == err::kSuccess) keys_[key] = path;
  return rc;
}

ErrorCode FaultPlatform::regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access, RegKey& key) {
  const std::wstring path = SubKeyPath(parent, subKey);
  if (ErrorCode e = Check(L"regOpenKey", path)) {
    key = 0;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::regOpenKey(parent, subKey, access, key);
  if (rc == err::kSuccess) keys_[key] = path;
  return rc;
}

ErrorCode FaultPlatform::regCloseKey(RegKey key) {
  keys_.erase(key);
  return ProxyPlatform::regCloseKey(key);
}

ErrorCode FaultPlatform::regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                       std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regQueryValue", Joined(KeyPath(key), name))) {
    data.clear();
    return e;
  }
  return ProxyPlatform::regQueryValue(key, name, type, data);
}

ErrorCode FaultPlatform::regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regSetValue", Joined(KeyPath(key), name))) return e;
  return ProxyPlatform::regSetValue(key, name, type, data);
}

ErrorCode FaultPlatform::regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) {
  if (ErrorCode e = Check(L"regEnumKey", KeyPath(key))) {
    name.clear();
    return e;
  }
  return ProxyPlatform::regEnumKey(key, index, name);
}

ErrorCode FaultPlatform::regEnumValue(RegKey key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                      std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regEnumValue", KeyPath(key))) {
    name.clear();
    data.clear();
    return e;
  }
  return ProxyPlatform::regEnumValue(key, index, name, type, data);
}

ErrorCode FaultPlatform::regDeleteKey(RegKey key, const std::wstring& subKey) {
  if (ErrorCode e = Check(L"regDeleteKey", SubKeyPath(key, subKey))) return e;
  return ProxyPlatform::regDeleteKey(key, subKey);
}

ErrorCode FaultPlatform::regDeleteTree(RegKey key, const std::wstring& subKey) {
  if (ErrorCode e = Check(L"regDeleteTree", SubKeyPath(key, subKey))) return e;
  return ProxyPlatform::regDeleteTree(key, subKey);
}

ErrorCode FaultPlatform::regDeleteValue(RegKey key, const std::wstring& name) {
  if (ErrorCode e = Check(L"regDeleteValue", Joined(KeyPath(key), name))) return e;
  return ProxyPlatform::regDeleteValue(key, name);
}

} // namespace zel::platform
