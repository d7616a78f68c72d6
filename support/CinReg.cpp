#include "support/CinReg.h"

#include "platform/Platform.h"

namespace pf = zel::platform;

CinReg::CinReg(const std::wstring& subKeyPath, std::uint32_t access, RegKey hive) {
  Open(subKeyPath, access, hive);
}

CinReg::CinReg(RegKey hive, std::uint32_t access, const wchar_t* relativeSubkey) {
  Open(RelativePath(hive, relativeSubkey), access, hive);
}

CinReg::CinReg(RegKey hive, std::uint32_t access, const std::wstring& relativeSubkey)
    : CinReg(hive, access, relativeSubkey.c_str()) {}

CinReg::~CinReg() {
  if (m_hKey) {
    Store(pf::Sys().regCloseKey(m_hKey));
    m_hKey = 0;
  }
}

std::wstring CinReg::RelativePath(RegKey hive, const wchar_t* relativeSubkey) {
  const bool hasRelative = relativeSubkey && *relativeSubkey;
  const wchar_t* base = hive == pf::kHkeyCurrentUser    ? kCurrentUserBase
                        : hive == pf::kHkeyLocalMachine ? kPluginRoot
                                                        : nullptr;
  if (!base) return hasRelative ? std::wstring(relativeSubkey) : std::wstring();
  std::wstring path = base;
  if (hasRelative) {
    path += L'\\';
    path += relativeSubkey;
  }
  return path;
}

std::uint32_t CinReg::DeleteSubkey(const std::wstring& name) {
  if (!m_hKey) return m_lStatus;
  return Store(pf::Sys().regDeleteKey(m_hKey, name));
}

std::uint32_t CinReg::DeleteTree(const std::wstring& name) {
  if (!m_hKey) return m_lStatus;
  return Store(pf::Sys().regDeleteTree(m_hKey, name));
}

std::uint32_t CinReg::DeleteValue(const std::wstring& name) {
  if (!m_hKey) return m_lStatus;
  return Store(pf::Sys().regDeleteValue(m_hKey, name));
}

std::uint32_t CinReg::ReadDword(const std::wstring& name, std::uint32_t& value) {
  return CcfReg::ReadDword(name, &value);
}

std::uint32_t CinReg::ReadBool(const std::wstring& name, bool& value) {
  std::uint32_t dword = 0;
  const std::uint32_t status = CcfReg::ReadDword(name, &dword);
  value = dword != 0;
  return status;
}

std::uint32_t CinReg::WriteString(const std::wstring& name, const std::wstring& text) {
  return CcfReg::WriteString(name, text.c_str(), static_cast<std::uint32_t>(text.size() * 2), pf::kRegSz);
}

void CinReg::Trace(const wchar_t* format, std::span<const zel::support::FormatArg> args) {
  LogPacked(format, args);
}

bool InOneRegistryTransaction(const Clogger& log, const std::wstring& what,
                              const std::function<bool()>& writes, pf::ErrorCode& commitError) {
  commitError = pf::err::kSuccess;
  if (const pf::ErrorCode begun = pf::Sys().regBeginTransaction(); begun != pf::err::kSuccess) {
    if (begun != pf::err::kCallNotImplemented) log.Log(L"%s is written value by value, rc=%d", what, begun);
    return writes();
  }
  const bool written = writes();
  commitError = pf::Sys().regEndTransaction(written);
  return written && commitError == pf::err::kSuccess;
}
