#include "support/CcfReg.h"

#include <vector>

#include "platform/Text.h"

namespace {

namespace pf = zel::platform;

// Access that asks for writing (set value, create subkey) opens a key by creating it if needed.
bool CreatesKey(std::uint32_t access) { return (access & 0x0006u) != 0; }

std::vector<std::uint8_t> DwordBytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

} // namespace

CcfReg::~CcfReg() {
  if (m_hKey) (void)pf::Sys().regCloseKey(m_hKey); // fails only for a key that is not open
}

std::uint32_t CcfReg::Open(const std::wstring& path, std::uint32_t access, RegKey hive) {
  if (m_hKey) {
    (void)pf::Sys().regCloseKey(m_hKey); // fails only for a key that is not open
    m_hKey = 0;
  }
  RegKey key = 0;
  const bool create = CreatesKey(access);
  const pf::ErrorCode rc = create ? pf::Sys().regCreateKey(hive, path, access, key)
                                  : pf::Sys().regOpenKey(hive, path, access, key);
  if (rc == pf::err::kSuccess) {
    m_hKey = key;
    return Store(rc);
  }
  // A missing key opened for reading is an answer (the key does not exist), not trouble.
  if (create || rc != pf::err::kFileNotFound)
    TraceMsg(L"Registry key %s could not be opened (access 0x%X), rc=%u", path, access, rc);
  return m_lStatus;
}

std::wstring CcfReg::ReadString(const std::wstring& name) {
  if (!m_hKey) return {};
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (Store(pf::Sys().regQueryValue(m_hKey, name, type, data)) != pf::err::kSuccess) return {};
  if (type != pf::kRegSz && type != pf::kRegExpandSz) {
    Store(pf::err::kInvalidData);
    TraceMsg(L"Registry value %s is not a string (type %u)", name, type);
    return {};
  }
  std::wstring text = zel::text::FromUtf16Le(data.data(), data.size());
  if (std::size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
  return text;
}

std::uint32_t CcfReg::ReadDword(const std::wstring& name, std::uint32_t* value) {
  if (value) *value = 0;
  if (!m_hKey) return m_lStatus;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (Store(pf::Sys().regQueryValue(m_hKey, name, type, data)) != pf::err::kSuccess) return m_lStatus;
  if (type != pf::kRegDword || data.size() < 4) {
    TraceMsg(L"Registry value %s is not a DWORD (type %u)", name, type);
    return Store(pf::err::kInvalidData);
  }
  if (value)
    *value = data[0] | (static_cast<std::uint32_t>(data[1]) << 8) |
             (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  return m_lStatus;
}

std::wstring CcfReg::EnumNextSubkey() {
  if (!m_hKey) return {};
  std::wstring name;
  if (Store(pf::Sys().regEnumKey(m_hKey, m_dwEnumIndex, name)) != pf::err::kSuccess) return {};
  ++m_dwEnumIndex;
  return name;
}

std::uint32_t CcfReg::WriteString(const std::wstring& name, const wchar_t* text, std::uint32_t byteSize,
                                  std::uint32_t type) {
  if (!m_hKey) return m_lStatus;
  std::wstring_view chars = text ? std::wstring_view(text, byteSize / 2) : std::wstring_view();
  std::vector<std::uint8_t> data = zel::text::ToUtf16Le(chars);
  data.push_back(0); // stored with its terminator, as REG_SZ data should be
  data.push_back(0);
  if (Store(pf::Sys().regSetValue(m_hKey, name, type, data)) != pf::err::kSuccess)
    TraceMsg(L"Registry value %s could not be written, rc=%u", name, m_lStatus);
  return m_lStatus;
}

std::uint32_t CcfReg::WriteDword(const std::wstring& name, std::uint32_t value) {
  if (!m_hKey) return m_lStatus;
  if (Store(pf::Sys().regSetValue(m_hKey, name, pf::kRegDword, DwordBytes(value))) != pf::err::kSuccess)
    TraceMsg(L"Registry value %s could not be written, rc=%u", name, m_lStatus);
  return m_lStatus;
}

void CcfReg::Trace(const wchar_t*, std::span<const zel::support::FormatArg>) {}
