// The Windows path parser on any text. Promises checked (platform/WinPath.h):
//  - each kind has the parts it names and no others: an upper-case drive letter for drive paths,
//    server and share for UNC names, components that are never empty and hold no separator;
//  - '/' and '\' are the same separator;
//  - MakeAbsolute gives an absolute path (for any valid input, against an absolute base) whose
//    components hold no "." or "..", keeps the root of an absolute input, and is a fixed point:
//    made absolute again, it stays the same.
//
// Input: UTF-8 text, parsed as a path and also used as the base of a relative one.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"
#include "platform/WinPath.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using zel::fuzz::Show;
using zel::platform::WinPath;
using Kind = WinPath::Kind;

std::string Describe(const WinPath& p) {
  std::string out = "kind " + std::to_string(static_cast<int>(p.kind)) + " root " + Show(p.Root()) + " [";
  for (const auto& c : p.components) out += Show(c) + " ";
  return out + "]" + (p.trailingSeparator ? " trailing" : "");
}

bool HasSeparator(std::wstring_view s) { return s.find_first_of(L"\\/") != std::wstring_view::npos; }

void CheckParts(const WinPath& p, const std::string& what) {
  const bool driveKind = p.kind == Kind::kAbsolute || p.kind == Kind::kDriveRelative;
  ZEL_FUZZ_CHECK(driveKind ? p.drive >= L'A' && p.drive <= L'Z' : p.drive == 0, what);
  if (p.kind == Kind::kUnc)
    ZEL_FUZZ_CHECK(!p.server.empty() && !p.share.empty() && !HasSeparator(p.server) && !HasSeparator(p.share),
                   what);
  else
    ZEL_FUZZ_CHECK(p.server.empty() && p.share.empty(), what);
  if (p.kind == Kind::kInvalid) ZEL_FUZZ_CHECK(p.components.empty() && !p.trailingSeparator, what);
  if (p.trailingSeparator) ZEL_FUZZ_CHECK(!p.components.empty(), what + ": a separator after no component");
  for (const auto& c : p.components) ZEL_FUZZ_CHECK(!c.empty() && !HasSeparator(c), what);
}

bool SameParts(const WinPath& a, const WinPath& b) {
  return a.kind == b.kind && a.drive == b.drive && a.server == b.server && a.share == b.share &&
         a.components == b.components && a.trailingSeparator == b.trailingSeparator;
}

void CheckAbsolute(const WinPath& path, const WinPath& base, const std::string& input) {
  const WinPath abs = path.MakeAbsolute(base);
  const std::string what = input + " against " + Describe(base) + " gives " + Describe(abs);
  CheckParts(abs, what);
  const bool resolvable = path.kind == Kind::kAbsolute || path.kind == Kind::kUnc ||
                          path.kind == Kind::kDriveRelative ||
                          (path.kind != Kind::kInvalid && base.IsAbsolute());
  ZEL_FUZZ_CHECK(resolvable ? abs.IsAbsolute() : abs.kind == Kind::kInvalid, what);
  if (!abs.IsAbsolute()) return;
  for (const auto& c : abs.components) ZEL_FUZZ_CHECK(c != L"." && c != L"..", what + ": not normalised");
  if (path.IsAbsolute()) ZEL_FUZZ_CHECK(abs.Root() == path.Root(), what + ": the root changed");
  // A server called "?" or "." reads back as a "\\?\" or "\\.\" prefix; no machine has one.
  if (abs.kind == Kind::kUnc && (!zel::platform::IsValidName(abs.server, false) ||
                                 zel::platform::StripTrailingDotsAndBlanks(abs.server).empty()))
    return;
  // ToString leaves the trailing separator out; without it " " or "." would be a final name.
  const std::wstring once = abs.ToString() + (abs.trailingSeparator ? L"\\" : L"");
  const WinPath again = WinPath::Parse(once).MakeAbsolute(base);
  ZEL_FUZZ_CHECK(SameParts(abs, again), what + ": normalised again it is " + Describe(again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = zel::text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const WinPath path = WinPath::Parse(text);
  const std::string input = "path " + Show(text);
  CheckParts(path, input + " parses as " + Describe(path));

  std::wstring slashes = text;
  for (wchar_t& c : slashes)
    if (c == L'\\') c = L'/';
  ZEL_FUZZ_CHECK(SameParts(path, WinPath::Parse(slashes)), input + ": '/' and '\\' differ");

  for (const wchar_t* base : {L"C:\\Work\\Dir", L"\\\\Srv\\Share\\d", L"D:\\", L"relative"})
    CheckAbsolute(path, WinPath::Parse(base), input);
  CheckAbsolute(WinPath::Parse(L"x\\..\\..\\y."), path, input + " as the base of x\\..\\..\\y.");

  const std::wstring stripped = zel::platform::StripTrailingDotsAndBlanks(text);
  ZEL_FUZZ_CHECK(text.starts_with(stripped) &&
                     zel::platform::StripTrailingDotsAndBlanks(stripped) == stripped,
                 input + ": stripped to " + Show(stripped));
  if (zel::platform::IsValidName(text, false)) ZEL_FUZZ_CHECK(zel::platform::IsValidName(text, true), input);
  return 0;
}
