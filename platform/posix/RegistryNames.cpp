/*
 * Registry name rules: a subkey path is split at backslashes into checked components, and a name
 * becomes its upper-cased UTF-16 big-endian byte form for comparing and sorting.
 */
#include "platform/posix/RegistryNames.h"

#include "platform/Text.h"

namespace zel::platform::posix {

ErrorCode SplitSubKey(const std::wstring& subKey, std::vector<std::wstring>& components) {
  components.clear();
  std::wstring_view rest(subKey);
  if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
  if (rest.empty()) return subKey.empty() ? err::kSuccess : err::kBadPathname;
  while (true) {
    std::size_t cut = rest.find(L'\\');
    std::wstring_view part = rest.substr(0, cut);
    if (part.empty()) return err::kBadPathname;
    if (text::Utf16Length(part) > kMaxKeyNameLength) return err::kInvalidParameter;
    components.emplace_back(part);
    if (cut == std::wstring_view::npos) return err::kSuccess;
    rest.remove_prefix(cut + 1);
  }
}

std::vector<std::uint8_t> NameKey(std::wstring_view name) {
  std::vector<std::uint8_t> le = text::ToUtf16Le(text::ToUpper(name));
  // ToUtf16Le gives each code unit low byte first, so swapping each pair gives big-endian. For
  // example, 'A' becomes 00 41, so a byte-wise compare follows the code unit's value.
  for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  return le;
}

} // namespace zel::platform::posix
