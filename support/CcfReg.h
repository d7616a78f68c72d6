#pragma once
// CcfReg: one registry key object of the client product's runtime, rebuilt here over the platform
// registry (zel::platform::Sys()). It keeps the open key, the status of the last operation and the
// position of the subkey enumeration, and reports its own trouble through a virtual trace hook that
// derived classes route where they like (CinReg: the install log).
//
// Status rules every operation follows: with no open key an operation does nothing and leaves the
// status as it is (reads return "" or 0); otherwise the platform's result is stored as the status.
// A new object has status 6 (invalid handle). A failed Open keeps that 6 (the real code goes to the
// trace hook), so "status 0" and "key open" always agree.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Platform.h"
#include "support/Format.h"

class CcfReg {
public:
  using RegKey = zel::platform::RegKey;

  CcfReg() = default;
  // Closes a key that is still open (CinReg closes it itself before).
  virtual ~CcfReg();
  CcfReg(const CcfReg&) = delete;
  CcfReg& operator=(const CcfReg&) = delete;

  // Opens hive\path. `hive` is a predefined key (0x80000001, 0x80000002, ...) or an open handle.
  // With all access (0xF003F) a missing key is created (with the keys on the way); with read or
  // query access it is not. Afterwards the status is 0 exactly when the key is open.
  std::uint32_t Open(const std::wstring& path, std::uint32_t access, RegKey hive);

  // The text of a REG_SZ / REG_EXPAND_SZ value up to its first NUL; "" when the value is missing,
  // of another type (status 13) or no key is open.
  std::wstring ReadString(const std::wstring& name);
  // Stores the value through `value` in every case (0 unless a REG_DWORD was read); returns the
  // status. A value of another type gives status 13.
  std::uint32_t ReadDword(const std::wstring& name, std::uint32_t* value);
  // The subkey at the enumeration position, which then advances; "" past the last one (status
  // 259) or when no key is open. Subkeys come in the platform's order (sorted, case ignored).
  std::wstring EnumNextSubkey();
  // Writes the first byteSize / 2 characters of `text` (the character count times 2, the
  // terminator not counted) as a value of `type` (1, REG_SZ), stored in UTF-16 with its NUL.
  std::uint32_t WriteString(const std::wstring& name, const wchar_t* text, std::uint32_t byteSize,
                            std::uint32_t type);
  std::uint32_t WriteDword(const std::wstring& name, std::uint32_t value);

protected:
  // The trace hook: one message of this class with its arguments. The default drops it.
  virtual void Trace(const wchar_t* format, std::span<const zel::support::FormatArg> args);

  template <class... Args>
  void TraceMsg(zel::support::FormatString<Args...> format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      Trace(format.get(), {});
    } else {
      const zel::support::FormatArg packed[] = {zel::support::FormatArg(args)...};
      Trace(format.get(), packed);
    }
  }

  // Stores `status` when it is returned by an operation on the open key.
  std::uint32_t Store(std::uint32_t status) { return m_lStatus = status; }

  RegKey m_hKey = 0;               // the open key; 0 when none
  std::uint32_t m_lStatus = 6;     // Windows code of the last operation
  std::uint32_t m_dwEnumIndex = 0; // index of the next subkey EnumNextSubkey returns
};
