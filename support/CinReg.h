#pragma once
// CinReg: the tool's registry key object. It opens its key in the constructor and closes it in
// the destructor, sends CcfReg's trace messages to the install log, and adds the deletes and the
// wrappers the operations use.
//
// Typical uses:
//   CinReg key(L"Software\\Norvik\\Vantix\\CurrentVersion", 0x20019, kHkeyLocalMachine);
//   CinReg plugin(kHkeyLocalMachine, 0xF003F, strId);   // below the plug-in root, created
//   while (!(name = root.EnumNextSubkey()).empty()) { ... root.DeleteTree(name); root.RestartEnum(); }
#include <cstdint>
#include <functional>
#include <string>

#include "support/CcfReg.h"
#include "support/Clogger.h"

class CinReg : public CcfReg, public Clogger {
public:
  // The client product's key and its component list, both under HKEY_LOCAL_MACHINE.
  static constexpr const wchar_t* kClientKey = L"Software\\Norvik\\Vantix\\CurrentVersion";
  static constexpr const wchar_t* kComponentsKey =
      L"Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components";
  // The tool's own settings, read and never created (docs/administrators.txt).
  static constexpr const wchar_t* kInstallerKey =
      L"Software\\Norvik\\Vantix\\CurrentVersion\\Plug-in Installer";
  // Base key of the relative constructor for HKEY_CURRENT_USER.
  static constexpr const wchar_t* kCurrentUserBase = L"Software\\Norvik\\Vantix Lumen\\CurrentVersion";
  // Base key for HKEY_LOCAL_MACHINE: the plug-in root.
  static constexpr const wchar_t* kPluginRoot = L"Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_"
                                                L"Installable_Components\\Halden Stratos\\Plugins";

  // Opens hive\subKeyPath with `access`; `hive` may be an open key handle (GetHandle()).
  CinReg(const std::wstring& subKeyPath, std::uint32_t access, RegKey hive);
  // For HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE: opens the base key, followed by "\" and
  // `relativeSubkey` unless that is null or empty. Any other hive: opens relativeSubkey below it.
  CinReg(RegKey hive, std::uint32_t access, const wchar_t* relativeSubkey);
  CinReg(RegKey hive, std::uint32_t access, const std::wstring& relativeSubkey);
  // Closes an open key and stores the result as the status.
  ~CinReg() override;

  // RegDeleteKeyW: fails (5) while the subkey has subkeys of its own.
  std::uint32_t DeleteSubkey(const std::wstring& name);
  // SHDeleteKeyW: the subkey and everything below it.
  std::uint32_t DeleteTree(const std::wstring& name);
  // RegDeleteValueW.
  std::uint32_t DeleteValue(const std::wstring& name);

  std::uint32_t GetStatus() const { return m_lStatus; }
  void RestartEnum() { m_dwEnumIndex = 0; }
  RegKey GetHandle() const { return m_hKey; }

  using CcfReg::ReadDword;
  using CcfReg::WriteString;
  // The value through `value` (0 when missing); returns the status.
  std::uint32_t ReadDword(const std::wstring& name, std::uint32_t& value);
  // `value` is whether the DWORD is non-zero; returns the status.
  std::uint32_t ReadBool(const std::wstring& name, bool& value);
  // Writes `text` as REG_SZ.
  std::uint32_t WriteString(const std::wstring& name, const std::wstring& text);

protected:
  void Trace(const wchar_t* format, std::span<const zel::support::FormatArg> args) override;

private:
  // hive\path of the relative constructor.
  static std::wstring RelativePath(RegKey hive, const wchar_t* relativeSubkey);
};

// Runs `writes` (true when every one of its writes succeeded; the keys it opens are closed when it
// returns) in one registry transaction, so that a run stopped half way leaves them all undone
// rather than some. Where the registry gives no transaction the writes go one by one, as they would
// without this; a refusal other than "not offered" is logged through `log`, naming `what` ("the
// record of plug-in X"). False when `writes` failed or its commit did (`commitError` the commit's
// code; success otherwise).
bool InOneRegistryTransaction(const Clogger& log, const std::wstring& what,
                              const std::function<bool()>& writes, zel::platform::ErrorCode& commitError);
