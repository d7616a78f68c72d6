/*
 * Keeps the fixed table of root keys and splits a key path into one of its entries plus the subkey
 * below it; FullName joins the two back together.
 */
#include "regfile/RegRoots.h"

#include "platform/Text.h"

namespace zel::regfile {
namespace {

// HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG are views the registry keeps inside
// HKEY_LOCAL_MACHINE; the per-user and per-boot hives have no place on this machine.
constexpr RegRoot kRoots[] = {
    {L"HKEY_LOCAL_MACHINE", L"HKLM", platform::kHkeyLocalMachine, true},
    {L"HKEY_CURRENT_USER", L"HKCU", platform::kHkeyCurrentUser, true},
    {L"HKEY_CLASSES_ROOT", L"HKCR", platform::kHkeyClassesRoot, true},
    {L"HKEY_CURRENT_CONFIG", L"HKCC", platform::kHkeyCurrentConfig, true},
    {L"HKEY_USERS", L"HKU", platform::kHkeyUsers, false},
    {L"HKEY_DYN_DATA", L"", 0, false},
};

} // namespace

std::wstring KeyPath::FullName() const {
  std::wstring name = root ? root->fullName : L"";
  if (!subKey.empty()) name += L"\\" + subKey;
  return name;
}

bool ParseKeyPath(std::wstring_view path, bool allowShortNames, KeyPath& out) {
  // Example: "hklm\Software\" with short names allowed gives root HKEY_LOCAL_MACHINE and subKey
  // "Software"; only one trailing backslash is dropped. On false, `out` is left unchanged. On
  // success, root points into the static table.
  std::size_t cut = path.find(L'\\');
  std::wstring_view first = path.substr(0, cut);
  for (const RegRoot& root : kRoots) {
    bool matches = text::EqualsNoCase(first, root.fullName) ||
                   (allowShortNames && *root.shortName && text::EqualsNoCase(first, root.shortName));
    if (!matches) continue;
    out.root = &root;
    out.subKey = cut == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(cut + 1));
    if (!out.subKey.empty() && out.subKey.back() == L'\\') out.subKey.pop_back();
    return true;
  }
  return false;
}

} // namespace zel::regfile
