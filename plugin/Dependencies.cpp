// Checking a plug-in's dependencies on parts of the client product.
#include "framework/ResourceStrings.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/DependencyCatalogue.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"

namespace pf = zel::platform;
namespace zp = zel::plugin;

namespace {

// A part is installed when the components key has a subkey of its name. The key is opened afresh
// for every check; with all access a missing key is created, and then has no subkeys. A key that
// cannot be opened or whose subkeys cannot be read (a registry another program holds) says nothing
// about the part: the error is returned, 0 when `installed` is the answer.
pf::ErrorCode FindPart(const std::wstring& registryName, bool& installed) {
  installed = false;
  if (registryName.empty()) return pf::err::kSuccess;
  pf::RegKey components = 0;
  pf::ErrorCode rc =
      pf::Sys().regCreateKey(pf::kHkeyLocalMachine, CinReg::kComponentsKey, pf::kKeyAllAccess, components);
  if (rc != pf::err::kSuccess) return rc;
  std::wstring name;
  for (std::uint32_t index = 0; !installed && (rc = pf::Sys().regEnumKey(components, index, name)) == 0;
       ++index)
    installed = zel::text::EqualsNoCase(name, registryName);
  (void)pf::Sys().regCloseKey(components); // fails only for a key that is not open
  return installed || rc == pf::err::kNoMoreItems ? pf::err::kSuccess : rc;
}

// The resource string of the row, or its registry name when the row has none (or the resource
// library has no such string, so that the report still names the part).
std::wstring DisplayText(const zp::DependencyRow& row) {
  std::wstring text;
  if (row.displayStringId != 0) text = zel::fw::resources::LoadString(row.displayStringId);
  return text.empty() ? std::wstring(row.registryName) : text;
}

} // namespace

void zelPlugin::CheckDependencies(const std::wstring& catalogue) {
  m_bHasDependencies = false;
  m_bDependencyUnmet = false;
  m_dwDependencyCheckError = pf::err::kSuccess;
  std::wstring list;
  if (ReadIniValue(m_strId, L"Halden_Stratos", list, catalogue)) CheckStratosDeps(list);
  if (ReadIniValue(m_strId, L"Halden_Vantix_Lumen", list, catalogue)) CheckLumenDeps(list);
}

void zelPlugin::CheckStratosDeps(const std::wstring& list) {
  for (int value : zp::SplitDependencyList(list)) {
    if (value > zp::kMaxFeatureValue) {
      Log(L"Halden_Stratos value in SETUP.INI for plugin %s is incorrect valid values 1 - 15", m_strId);
    }
    // Values without a row (below 0, above 15) name no part: nothing is checked for them.
    if (const zp::DependencyRow* row = zp::FeatureRow(value)) CheckRow(*row);
  }
}

void zelPlugin::CheckLumenDeps(const std::wstring& list) {
  for (int value : zp::SplitDependencyList(list)) {
    if (value == zp::kComponent200) {
      std::wstring text = zel::fw::resources::LoadString(zp::kComponent200StringId);
      if (text.empty()) text = zp::kComponent200FallbackText;
      CheckPart(zp::kComponent200RegistryName, text);
    } else if (const zp::DependencyRow* component = zp::ComponentRow(value)) {
      CheckComponent(value, *component);
    } else if (value != zp::kFirstFeatureNumber) {
      // 101 to 119; 100, 29 to 99, 120 to 199, above 200 and below 0 name no part.
      if (const zp::DependencyRow* feature = zp::FeatureNumberRow(value)) CheckFeatureNumber(*feature);
    }
  }
}

void zelPlugin::CheckComponent(int value, const zel::plugin::DependencyRow& row) {
  if (!row.IsGroup()) {
    CheckRow(row);
    return;
  }
  for (int member : row.members) {
    const zp::DependencyRow* memberRow =
        value == zp::kFeatureGroupComponent ? zp::FeatureNumberRow(member) : zp::ComponentRow(member);
    if (memberRow) CheckRow(*memberRow);
  }
}

void zelPlugin::CheckFeatureNumber(const zel::plugin::DependencyRow& row) {
  if (!row.IsGroup()) {
    CheckRow(row);
    return;
  }
  for (int member : row.members) {
    if (const zp::DependencyRow* memberRow = zp::FeatureNumberRow(member)) CheckRow(*memberRow);
  }
}

void zelPlugin::CheckRow(const zel::plugin::DependencyRow& row) {
  CheckPart(row.registryName, DisplayText(row));
}

void zelPlugin::CheckPart(const std::wstring& registryName, const std::wstring& displayText) {
  // Once the registry failed, the check is over: the plug-in is kept out for that, not for a part.
  if (m_dwDependencyCheckError != pf::err::kSuccess) return;
  bool installed = false;
  if (const pf::ErrorCode rc = FindPart(registryName, installed); rc != pf::err::kSuccess) {
    m_dwDependencyCheckError = rc;
    Log(L"Plugin %s: its dependencies cannot be checked, the registry key HKEY_LOCAL_MACHINE\\%s cannot be "
        L"read, "
        L"rc= %d",
        m_strId, CinReg::kComponentsKey, rc);
    ReportDescriptorRefusal(kDependenciesUnchecked);
    return;
  }
  if (!installed) ReportMissingPart(displayText);
}
