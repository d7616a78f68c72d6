// The upper case that names are compared by, for the text helpers of every layer. It is a leaf:
// the text helpers sit below the registry and the code page, which must not be reached from here.
#include <cwctype>
#include <locale.h>

#include "platform/Text.h"

namespace zel::text {
namespace {

// Upper-casing must not depend on the process locale; a private C.UTF-8 locale gives the full
// Unicode simple case mapping, as Windows' ordinal comparison uses.
locale_t CaseLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

} // namespace

wchar_t UpperChar(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
  return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), CaseLocale()));
}

} // namespace zel::text
