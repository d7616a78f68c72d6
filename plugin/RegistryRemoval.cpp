/*
 * Rewrites the text lines of a plug-in's registry file in place into a form that, imported,
 * deletes the keys the file set while leaving standing the keys the protected list keeps.
 * MakeRemovalForm parses the bytes only to learn which lines are headers, then walks the text
 * lines, carrying a section state from each header to the lines below it. IsSharedKey judges each
 * header's key and KeyExists asks the live registry whether a shared key is there.
 */
#include "plugin/RegistryRemoval.h"

#include <map>
#include <string_view>

#include "platform/Platform.h"
#include "plugin/ProtectedKeys.h"
#include "regfile/RegFileParser.h"
#include "regfile/RegRoots.h"

namespace zel::plugin {
namespace {

namespace pf = zel::platform;
using regfile::RegFileItem;
using Path = std::vector<std::wstring>;

bool KeyExists(const std::wstring& headerPath) {
  regfile::KeyPath key;
  // Any failure to parse, reach the root or open counts as absent, so such a shared header is
  // commented out rather than kept.
  if (!regfile::ParseKeyPath(headerPath, false, key) || !key.root->available) return false;
  pf::RegKey opened = 0;
  if (pf::Sys().regOpenKey(key.root->key, key.subKey, pf::kKeyRead, opened) != pf::err::kSuccess)
    return false;
  (void)pf::Sys().regCloseKey(opened); // fails only for a key that is not open
  return true;
}

std::wstring ToRemovalHeaders(std::wstring_view line) {
  std::wstring out;
  for (wchar_t c : line) {
    out += c;
    // Every '[' gets a '-' after it, wherever it stands: [HKCU\A] becomes [-HKCU\A].
    if (c == L'[') out += L'-';
  }
  return out;
}

std::wstring_view LineEnd(std::wstring_view line) {
  std::size_t body = line.size();
  while (body > 0 && (line[body - 1] == L'\r' || line[body - 1] == L'\n')) --body;
  // The trailing run of CR and LF characters, empty when the line has none.
  return line.substr(body);
}

std::wstring_view Content(std::wstring_view line) {
  while (!line.empty() && (line.front() == L' ' || line.front() == L'\t')) line.remove_prefix(1);
  return line.substr(0, line.size() - LineEnd(line).size());
}

bool IsHeader(const RegFileItem* item, std::wstring_view line) {
  if (!item) return false;
  if (item->kind == RegFileItem::Kind::kKey || item->kind == RegFileItem::Kind::kDeleteKey) return true;
  // An unreadable line starting with '[' after blanks still counts as a header.
  return item->kind == RegFileItem::Kind::kProblem && Content(line).substr(0, 1) == L"[";
}

bool IsBlankOrComment(std::wstring_view line) {
  std::wstring_view content = Content(line);
  return content.empty() || content.front() == L';' || content.front() == L'#';
}

} // namespace

bool IsSharedKey(const std::wstring& headerPath, const std::wstring& pluginId) {
  RegistryKeyPath key;
  switch (ResolveKeyText(headerPath, key)) {
  case KeyResolution::kNoRoot: return false; // REGEDIT touches nothing there
  // A path the registry cannot take counts as shared, so its header stays a header.
  case KeyResolution::kBadPathname: return true;
  case KeyResolution::kResolved: break;
  }
  return Protection(key, pluginId) != KeyProtection::kNone || HoldsFixedOrSealedKey(key, pluginId);
}

void MakeRemovalForm(RegistryFileText& file, const std::vector<std::uint8_t>& bytes,
                     const std::wstring& pluginId) {
  const regfile::RegFile parsed = regfile::ParseRegFile(bytes, file.codePage);
  const bool sections = parsed.format == regfile::RegFileFormat::kRegedit4 ||
                        parsed.format == regfile::RegFileFormat::kVersion5;
  std::map<std::size_t, const RegFileItem*> itemAt;
  // Items are keyed by their 1-based line; emplace keeps the first item for a line.
  for (const RegFileItem& item : parsed.items) itemAt.emplace(item.line, &item);

  enum class Section { kNone, kKept, kDeleted } section = Section::kNone;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    std::wstring& line = file.lines[i];
    auto found = itemAt.find(i + 1);
    const RegFileItem* item = found == itemAt.end() ? nullptr : found->second;
    if (!sections) {
      line = ToRemovalHeaders(line);
    } else if (IsHeader(item, line)) {
      // A deletion header is never shared and always gets the rewrite.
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
    } else {
      line = L";" + ToRemovalHeaders(line);
    }
  }
}

} // namespace zel::plugin
