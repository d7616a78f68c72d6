#include "plugin/RegistryRemoval.h"

#include <map>
#include <string_view>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tools/regfile/RegFileParser.h"
#include "tools/regfile/RegRoots.h"

namespace zel::plugin {
namespace {

namespace pf = zel::platform;
using regfile::RegFileItem;
using Path = std::vector<std::wstring>;

struct SharedKey {
  pf::RegKey hive;
  Path path;
};

const Path kComponentsPath = {L"Software", L"Norvik", L"Vantix", L"CurrentVersion",
                              L"Selectively_Installable_Components"};
const Path kPluginRootPath = {L"Software", L"Norvik", L"Vantix", L"CurrentVersion",
                              L"Selectively_Installable_Components", L"Halden Stratos", L"Plugins"};

// Each of these keys and every key above it: the client's keys, and the keys Windows keeps as hives
// of their own. HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG are keys of HKEY_LOCAL_MACHINE; deleting
// those keys would delete the whole root.
const SharedKey kSharedKeys[] = {
    {pf::kHkeyLocalMachine, kPluginRootPath},
    {pf::kHkeyLocalMachine, {L"Software", L"Norvik", L"Vantix", L"CurrentVersion", L"Install"}},
    {pf::kHkeyCurrentUser, {L"Software", L"Norvik", L"Vantix Lumen", L"CurrentVersion"}},
    {pf::kHkeyLocalMachine, {L"Software", L"Classes"}},
    {pf::kHkeyLocalMachine, {L"System", L"CurrentControlSet", L"Hardware Profiles", L"Current"}},
    {pf::kHkeyLocalMachine, {L"Hardware"}},
    {pf::kHkeyLocalMachine, {L"SAM"}},
    {pf::kHkeyLocalMachine, {L"Security"}},
    {pf::kHkeyCurrentUser, {L"Software", L"Classes"}},
};

// Whether `prefix` is `path` or a key above it.
bool StartsWith(const Path& path, const Path& prefix) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (!text::EqualsNoCase(path[i], prefix[i])) return false;
  return true;
}

// The registry's own form of a header's key: the hive it lies in and its components. False when
// the registry cannot take the path (an empty component, a leading backslash).
bool Resolve(const regfile::KeyPath& key, pf::RegKey& hive, Path& path) {
  hive = key.root->key;
  path.clear();
  if (hive == pf::kHkeyClassesRoot) {
    hive = pf::kHkeyLocalMachine;
    path = {L"Software", L"Classes"};
  } else if (hive == pf::kHkeyCurrentConfig) {
    hive = pf::kHkeyLocalMachine;
    path = {L"System", L"CurrentControlSet", L"Hardware Profiles", L"Current"};
  }
  std::wstring_view rest = key.subKey;
  // The reader drops one trailing backslash and the registry tolerates one more.
  if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
  while (!rest.empty()) {
    std::size_t cut = rest.find(L'\\');
    std::wstring_view part = rest.substr(0, cut);
    if (part.empty()) return false;
    path.emplace_back(part);
    rest = cut == std::wstring_view::npos ? std::wstring_view() : rest.substr(cut + 1);
    if (cut != std::wstring_view::npos && rest.empty()) return false;
  }
  return true;
}

bool KeyExists(const std::wstring& headerPath) {
  regfile::KeyPath key;
  if (!regfile::ParseKeyPath(headerPath, false, key) || !key.root->available) return false;
  pf::RegKey opened = 0;
  if (pf::Sys().regOpenKey(key.root->key, key.subKey, pf::kKeyRead, opened) != pf::err::kSuccess) return false;
  (void)pf::Sys().regCloseKey(opened); // fails only for a key that is not open
  return true;
}

std::wstring ToRemovalHeaders(std::wstring_view line) {
  std::wstring out;
  for (wchar_t c : line) {
    out += c;
    if (c == L'[') out += L'-';
  }
  return out;
}

std::wstring_view LineEnd(std::wstring_view line) {
  std::size_t body = line.size();
  while (body > 0 && (line[body - 1] == L'\r' || line[body - 1] == L'\n')) --body;
  return line.substr(body);
}

std::wstring_view Content(std::wstring_view line) {
  while (!line.empty() && (line.front() == L' ' || line.front() == L'\t')) line.remove_prefix(1);
  return line.substr(0, line.size() - LineEnd(line).size());
}

bool IsHeader(const RegFileItem* item, std::wstring_view line) {
  if (!item) return false;
  if (item->kind == RegFileItem::Kind::kKey || item->kind == RegFileItem::Kind::kDeleteKey) return true;
  return item->kind == RegFileItem::Kind::kProblem && Content(line).substr(0, 1) == L"[";
}

bool IsBlankOrComment(std::wstring_view line) {
  std::wstring_view content = Content(line);
  return content.empty() || content.front() == L';' || content.front() == L'#';
}

// The line that deletes value `name` of the open key, with the escapes of a quoted name.
std::wstring ValueDeletion(const std::wstring& name) {
  if (name.empty()) return L"@=-";
  std::wstring quoted = L"\"";
  for (wchar_t c : name) {
    switch (c) {
    case L'\\': quoted += L"\\\\"; break;
    case L'"': quoted += L"\\\""; break;
    case L'\n': quoted += L"\\n"; break;
    case L'\r': quoted += L"\\r"; break;
    default: quoted += c; break;
    }
  }
  return quoted + L"\"=-";
}

} // namespace

bool IsSharedKey(const std::wstring& headerPath, const std::wstring& pluginId) {
  regfile::KeyPath key;
  if (!regfile::ParseKeyPath(headerPath, true, key)) return false; // REGEDIT touches nothing there
  pf::RegKey hive = 0;
  Path path;
  if (!Resolve(key, hive, path)) return true;
  if (path.empty()) return true;
  for (const SharedKey& shared : kSharedKeys)
    if (hive == shared.hive && StartsWith(shared.path, path)) return true;
  if (hive != pf::kHkeyLocalMachine || !StartsWith(path, kComponentsPath)) return false;
  // Below the component records only the plug-in's own record is its own.
  Path ownRecord = kPluginRootPath;
  ownRecord.push_back(pluginId);
  return pluginId.empty() || !StartsWith(path, ownRecord);
}

void MakeRemovalForm(RegistryFileText& file, const std::vector<std::uint8_t>& bytes,
                     const std::wstring& pluginId) {
  const regfile::RegFile parsed = regfile::ParseRegFile(bytes, file.codePage);
  const bool sections = parsed.format == regfile::RegFileFormat::kRegedit4 ||
                        parsed.format == regfile::RegFileFormat::kVersion5;
  std::map<std::size_t, const RegFileItem*> itemAt;
  for (const RegFileItem& item : parsed.items) itemAt.emplace(item.line, &item);

  enum class Section { kNone, kKept, kDeleted } section = Section::kNone;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    std::wstring& line = file.lines[i];
    auto found = itemAt.find(i + 1);
    const RegFileItem* item = found == itemAt.end() ? nullptr : found->second;
    if (!sections) {
      line = ToRemovalHeaders(line);
    } else if (IsHeader(item, line)) {
      const bool shared = item->kind == RegFileItem::Kind::kKey && IsSharedKey(item->key, pluginId);
      if (!shared) {
        line = ToRemovalHeaders(line);
        section = Section::kDeleted;
      } else if (KeyExists(item->key)) {
        section = Section::kKept;
      } else {
        line = L";" + line;
        section = Section::kDeleted;
      }
    } else if (section == Section::kNone || IsBlankOrComment(line)) {
      line = ToRemovalHeaders(line);
    } else if (section == Section::kKept && item &&
               (item->kind == RegFileItem::Kind::kSetValue || item->kind == RegFileItem::Kind::kDeleteValue)) {
      line = EncodeForFile(file, ValueDeletion(item->name)) + std::wstring(LineEnd(line));
    } else {
      line = L";" + ToRemovalHeaders(line);
    }
  }
}

} // namespace zel::plugin
