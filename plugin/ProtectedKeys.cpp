#include "plugin/ProtectedKeys.h"

#include <string_view>

#include "platform/Text.h"
#include "support/CinReg.h"
#include "regfile/RegRoots.h"

namespace zel::plugin {
namespace {

namespace pf = zel::platform;
using Parts = std::vector<std::wstring>;

constexpr pf::RegKey kLm = pf::kHkeyLocalMachine;
constexpr pf::RegKey kCu = pf::kHkeyCurrentUser;

const Parts kClientPath = {L"Software", L"Norvik", L"Vantix", L"CurrentVersion"};
const Parts kComponentsPath = {L"Software", L"Norvik", L"Vantix", L"CurrentVersion",
                               L"Selectively_Installable_Components"};
const Parts kPluginRootPath = {
    L"Software",       L"Norvik", L"Vantix", L"CurrentVersion", L"Selectively_Installable_Components",
    L"Halden Stratos", L"Plugins"};
constexpr const wchar_t* kOwnedRegistryName = L"Owned Registry";

// Each of these keys, and every key above it, is fixed; so is each root of a protected tree below.
const RegistryKeyPath kFixedKeys[] = {
    {kLm, {L"Software", L"Microsoft", L"Windows", L"CurrentVersion", L"SharedDLLs"}},
    {kLm, {L"Software", L"Microsoft", L"Windows", L"Help"}},
    {kLm, kPluginRootPath},
    {kLm, kClientPath},
};

// Every existing key below one of these is protected: the system's configuration, the file
// classes, the client's install data and its component records (with the plug-in root).
const RegistryKeyPath kProtectedTrees[] = {
    {kLm, {L"System"}},
    {kLm, {L"Hardware"}},
    {kLm, {L"SAM"}},
    {kLm, {L"Security"}},
    {kLm, {L"Software", L"Classes"}},
    {kCu, {L"Software", L"Classes"}},
    {kLm, {L"Software", L"Norvik", L"Vantix", L"CurrentVersion", L"Install"}},
    {kCu, {L"Software", L"Norvik", L"Vantix Lumen", L"CurrentVersion"}},
    {kLm, kComponentsPath},
};

// The tool's settings (CinReg::kInstallerKey), read by the tool and written by an administrator,
// never by a plug-in: a file that raised a limit there would let its own archive through.
const RegistryKeyPath kSettings = [] {
  RegistryKeyPath key;
  (void)ResolveKeyText(std::wstring(L"HKEY_LOCAL_MACHINE\\") + CinReg::kInstallerKey, key);
  return key;
}();

RegistryKeyPath OwnRecord(const std::wstring& pluginId) {
  RegistryKeyPath record{kLm, kPluginRootPath};
  record.parts.push_back(pluginId);
  return record;
}

bool IsOwnRecordTree(const RegistryKeyPath& key, const std::wstring& pluginId) {
  return !pluginId.empty() && key.IsAtOrBelow(OwnRecord(pluginId));
}

bool IsSealed(const RegistryKeyPath& key, const std::wstring& pluginId) {
  if (key.IsAtOrBelow(kSettings)) return true;
  if (!pluginId.empty() && key.IsAtOrBelow(OwnedRegistryKey(pluginId))) return true;
  // Another plug-in's record, or a record of none: only the tool writes records.
  const RegistryKeyPath root{kLm, kPluginRootPath};
  return key.IsAtOrBelow(root) && key.parts.size() > root.parts.size() && !IsOwnRecordTree(key, pluginId);
}

bool IsFixed(const RegistryKeyPath& key) {
  if (key.parts.empty()) return true;
  for (const RegistryKeyPath& fixed : kFixedKeys)
    if (fixed.IsAtOrBelow(key)) return true;
  for (const RegistryKeyPath& tree : kProtectedTrees)
    if (tree.IsAtOrBelow(key)) return true;
  return false;
}

} // namespace

bool RegistryKeyPath::operator==(const RegistryKeyPath& other) const {
  return hive == other.hive && parts.size() == other.parts.size() && IsAtOrBelow(other);
}

bool RegistryKeyPath::IsAtOrBelow(const RegistryKeyPath& other) const {
  if (hive != other.hive || other.parts.size() > parts.size()) return false;
  for (std::size_t i = 0; i < other.parts.size(); ++i)
    if (!text::EqualsNoCase(parts[i], other.parts[i])) return false;
  return true;
}

RegistryKeyPath RegistryKeyPath::Parent() const {
  RegistryKeyPath parent = *this;
  if (!parent.parts.empty()) parent.parts.pop_back();
  return parent;
}

std::wstring RegistryKeyPath::SubKey() const {
  std::wstring path;
  for (const std::wstring& part : parts) {
    if (!path.empty()) path += L'\\';
    path += part;
  }
  return path;
}

std::wstring RegistryKeyPath::Text() const {
  std::wstring name = hive == kCu ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
  if (!parts.empty()) name += L"\\" + SubKey();
  return name;
}

KeyResolution ResolveKeyText(const std::wstring& keyText, RegistryKeyPath& key) {
  regfile::KeyPath path;
  if (!regfile::ParseKeyPath(keyText, true, path) || !path.root->available) return KeyResolution::kNoRoot;
  key = RegistryKeyPath{path.root->key, {}};
  if (key.hive == pf::kHkeyClassesRoot) {
    key = RegistryKeyPath{kLm, {L"Software", L"Classes"}};
  } else if (key.hive == pf::kHkeyCurrentConfig) {
    key = RegistryKeyPath{kLm, {L"System", L"CurrentControlSet", L"Hardware Profiles", L"Current"}};
  }
  std::wstring_view rest = path.subKey;
  // The reader drops one trailing backslash and the registry tolerates one more.
  if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
  while (!rest.empty()) {
    const std::size_t cut = rest.find(L'\\');
    const std::wstring_view part = rest.substr(0, cut);
    if (part.empty()) return KeyResolution::kBadPathname;
    key.parts.emplace_back(part);
    rest = cut == std::wstring_view::npos ? std::wstring_view() : rest.substr(cut + 1);
    if (cut != std::wstring_view::npos && rest.empty()) return KeyResolution::kBadPathname;
  }
  return KeyResolution::kResolved;
}

KeyProtection Protection(const RegistryKeyPath& key, const std::wstring& pluginId) {
  if (IsSealed(key, pluginId)) return KeyProtection::kSealed;
  if (IsOwnRecordTree(key, pluginId)) return KeyProtection::kNone;
  if (IsFixed(key)) return KeyProtection::kFixed;
  for (const RegistryKeyPath& tree : kProtectedTrees)
    if (key.IsAtOrBelow(tree)) return KeyProtection::kProtected;
  return KeyProtection::kNone;
}

bool HoldsFixedOrSealedKey(const RegistryKeyPath& key, const std::wstring& pluginId) {
  const KeyProtection own = Protection(key, pluginId);
  if (own == KeyProtection::kFixed || own == KeyProtection::kSealed) return true;
  // Fixed keys lie above every sealed one but the list of what the plug-in added, which lies in its
  // own record.
  return !pluginId.empty() && OwnedRegistryKey(pluginId).IsAtOrBelow(key);
}

RegistryKeyPath OwnedRegistryKey(const std::wstring& pluginId) {
  RegistryKeyPath owned = OwnRecord(pluginId);
  owned.parts.push_back(kOwnedRegistryName);
  return owned;
}

} // namespace zel::plugin
