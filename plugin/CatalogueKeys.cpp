#include "plugin/CatalogueKeys.h"

namespace zel::plugin {

std::wstring WithoutBlanks(std::wstring_view text) {
  std::wstring result;
  for (wchar_t c : text) {
    if (c != L' ') result += c;
  }
  return result;
}

std::wstring NumberedKey(std::wstring_view section, int number) {
  std::wstring key = WithoutBlanks(section);
  if (number >= 0 && number < 10) key += L'0';
  key += std::to_wstring(number);
  return key;
}

} // namespace zel::plugin
