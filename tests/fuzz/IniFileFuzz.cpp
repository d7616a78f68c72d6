// The INI engine on any bytes. Promises checked (docs/ini.md and platform/IniFile.h):
//  - a file nobody edits serializes to its own bytes (the odd last byte of a UTF-16 file may go);
//  - every query keeps the buffer conventions: nSize - 1 / nSize - 2 and error 234 on truncation,
//    the truncated answer a prefix of the whole one, a list ended by two NULs, nothing written
//    past nSize;
//  - Write says whether the content changed, and a delete that says so did change it;
//  - after an edit the model answers exactly like a fresh parse of its own bytes;
//  - a written key reads back when the section, key and value are ones a line of the file can hold.
//
// Input: the last bytes choose the code page and up to five edits; the front is the file.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using zel::fuzz::Input;
using zel::fuzz::Show;
using zel::platform::ErrorCode;
using zel::platform::IniEncoding;
using zel::platform::IniFile;
namespace err = zel::platform::err;
namespace text = zel::text;

constexpr std::array<std::uint32_t, 4> kCodePages = {1252, 1251, 932, 65001};

// Letters, and the characters the format gives a meaning to or that code pages lack.
constexpr std::wstring_view kAlphabet = L"aB z0.;#[]=\"'\t\v\r\n\u00e9\u20ac\u0416\u4e2d\U0001F600";

std::wstring Make(std::string_view piece) {
  std::wstring out;
  for (char c : piece) out += kAlphabet[static_cast<unsigned char>(c) % kAlphabet.size()];
  return out;
}

// -------------------------------------------------------------------------------------------------
// Buffer conventions

struct Answer {
  std::wstring buffer; // all `size` cells; untouched ones hold '#'
  std::uint32_t result = 0;
  ErrorCode error = 0;
};

enum class Shape { kString, kList };

struct Query {
  std::string what;
  Shape shape;
  std::optional<std::wstring> section, key; // nullopt: NULL
  std::wstring defaultValue;
  bool wholeSection = false; // GetSection instead of GetString

  Answer Call(const IniFile& ini, std::uint32_t size) const {
    // Exactly `size` cells on the heap, so that a write past them is an ASan report.
    std::unique_ptr<wchar_t[]> cells(new wchar_t[size]);
    std::fill_n(cells.get(), size, L'#');
    Answer a;
    a.error = 0xDEAD;
    const wchar_t* s = section ? section->c_str() : nullptr;
    a.result = wholeSection ? ini.GetSection(s, cells.get(), size, a.error)
                            : ini.GetString(s, key ? key->c_str() : nullptr, defaultValue.c_str(),
                                            cells.get(), size, a.error);
    a.buffer.assign(cells.get(), size);
    return a;
  }
  std::string Describe(std::uint32_t size) const {
    return what + " section=" + (section ? Show(*section) : "NULL") + " key=" + (key ? Show(*key) : "NULL") +
           " size=" + std::to_string(size);
  }
};

void CheckString(const Query& q, const Answer& whole, const Answer& a, std::uint32_t size) {
  const std::uint32_t n = whole.result;
  const std::string where = q.Describe(size);
  if (size == 0) {
    ZEL_FUZZ_CHECK(a.result == 0 && a.error == err::kMoreData, where);
    return;
  }
  const std::uint32_t r = std::min(n, size - 1);
  ZEL_FUZZ_CHECK(a.result == r, where + " result " + std::to_string(a.result));
  ZEL_FUZZ_CHECK(a.buffer.compare(0, r, whole.buffer, 0, r) == 0 && a.buffer[r] == L'\0', where);
  ZEL_FUZZ_CHECK(a.error == (n > size - 1 ? err::kMoreData : err::kSuccess), where);
}

void CheckList(const Query& q, const Answer& whole, const Answer& a, std::uint32_t size) {
  const std::uint32_t n = whole.result;
  const std::string where = q.Describe(size);
  if (n + 1 <= size) {
    ZEL_FUZZ_CHECK(a.result == n && a.error == err::kSuccess, where);
    ZEL_FUZZ_CHECK(a.buffer.compare(0, n + 1, whole.buffer, 0, n + 1) == 0, where);
    if (n == 0 && size >= 2) ZEL_FUZZ_CHECK(a.buffer[1] == L'\0', where + ": an empty list is two NULs");
    return;
  }
  ZEL_FUZZ_CHECK(a.error == err::kMoreData, where);
  if (size < 3) {
    ZEL_FUZZ_CHECK(a.result == 0 && a.buffer == std::wstring(size, L'\0'), where);
    return;
  }
  ZEL_FUZZ_CHECK(a.result == size - 2, where + " result " + std::to_string(a.result));
  ZEL_FUZZ_CHECK(a.buffer.compare(0, size - 2, whole.buffer, 0, size - 2) == 0, where);
  ZEL_FUZZ_CHECK(a.buffer[size - 2] == L'\0' && a.buffer[size - 1] == L'\0', where);
}

// The whole answer, then the answers of every buffer size around its length.
Answer CheckConventions(const IniFile& ini, const Query& q, std::uint32_t roomy) {
  const Answer whole = q.Call(ini, roomy);
  ZEL_FUZZ_CHECK(whole.error == err::kSuccess && whole.result + 2 <= roomy, q.Describe(roomy));
  ZEL_FUZZ_CHECK(whole.buffer[whole.result] == L'\0', q.Describe(roomy));
  if (q.shape == Shape::kList && whole.result > 0)
    ZEL_FUZZ_CHECK(whole.buffer[whole.result - 1] == L'\0', q.Describe(roomy) + ": last item unterminated");
  const std::uint32_t n = whole.result;
  for (std::uint32_t size : {0u, 1u, 2u, 3u, n / 2, n, n + 1, n + 2}) {
    const Answer a = q.Call(ini, size);
    if (q.shape == Shape::kString)
      CheckString(q, whole, a, size);
    else
      CheckList(q, whole, a, size);
  }
  return whole;
}

std::vector<std::wstring> Items(const Answer& list) {
  std::vector<std::wstring> items;
  std::wstring_view rest(list.buffer.data(), list.result);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(L'\0'), rest.size());
    items.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return items;
}

// Every query on up to four sections and four keys each, plus names that are not in the file.
void CheckQueries(const IniFile& ini, std::uint32_t roomy, const std::wstring& otherSection,
                  const std::wstring& otherKey, const std::wstring& defaultValue) {
  const Answer sections = CheckConventions(ini, {"sections", Shape::kList, {}, {}, defaultValue}, roomy);
  std::vector<std::wstring> names = Items(sections);
  if (names.size() > 4) names.resize(4);
  names.push_back(otherSection);
  for (const std::wstring& section : names) {
    const Answer keyList = CheckConventions(ini, {"keys", Shape::kList, section, {}, defaultValue}, roomy);
    Query entries{"section", Shape::kList, section, {}, defaultValue};
    entries.wholeSection = true;
    CheckConventions(ini, entries, roomy);
    std::vector<std::wstring> keys = Items(keyList);
    if (keys.size() > 4) keys.resize(4);
    keys.push_back(otherKey);
    for (const std::wstring& key : keys)
      CheckConventions(ini, {"value", Shape::kString, section, key, defaultValue}, roomy);
  }
}

// -------------------------------------------------------------------------------------------------
// Edits

struct Edit {
  enum Kind { kSet, kDeleteKey, kDeleteSection } kind = kSet;
  std::uint8_t sectionPick = 0, keyPick = 0;
  std::wstring section, key, value; // generated names, used when the pick says so
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v'; }
bool HasLineBreak(std::wstring_view s) { return s.find_first_of(L"\r\n") != std::wstring_view::npos; }
bool BlankAtEnds(std::wstring_view s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }

std::wstring_view TrimSpaces(std::wstring_view s) {
  while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  return s;
}

// Whether the file's encoding holds `s` exactly.
bool Encodable(std::wstring_view s, const IniFile& ini) {
  if (ini.Encoding() == IniEncoding::kUtf16Le) {
    const auto bytes = text::ToUtf16Le(s);
    return text::FromUtf16Le(bytes.data(), bytes.size()) == s;
  }
  zel::platform::Platform& sys = zel::platform::Sys();
  bool usedDefault = false;
  std::string bytes;
  std::wstring back;
  return sys.wideCharToMultiByte(ini.CodePage(), s, bytes, &usedDefault) == err::kSuccess && !usedDefault &&
         sys.multiByteToWideChar(ini.CodePage(), bytes, back) == err::kSuccess && back == s;
}

// Whether "[section]" and "key=value" lines give back exactly these names and this value: no line
// break anywhere, no ']' in the section name, no '=' in the key, a key that reads as neither a
// comment nor a header, no blanks around anything (the file trims them), no outer pair of quotes
// (a read strips it), and characters the file's encoding holds.
bool Holdable(std::wstring_view section, std::wstring_view key, std::wstring_view value, const IniFile& ini) {
  section = TrimSpaces(section);
  key = TrimSpaces(key);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(L']') != std::wstring_view::npos || key.find(L'=') != std::wstring_view::npos)
    return false;
  if (!key.empty() && (key.front() == L';' || key.front() == L'[')) return false;
  if (BlankAtEnds(section) || BlankAtEnds(key) || BlankAtEnds(value)) return false;
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    return false;
  return Encodable(section, ini) && Encodable(key, ini) && Encodable(value, ini);
}

const std::wstring& Pick(std::uint8_t pick, const std::vector<std::wstring>& fromFile,
                         const std::wstring& made) {
  return pick < 160 && !fromFile.empty() ? fromFile[pick % fromFile.size()] : made;
}

std::vector<std::wstring> List(const IniFile& ini, const wchar_t* section, std::uint32_t roomy) {
  return Items(
      Query{"list", Shape::kList, section ? std::optional<std::wstring>(section) : std::nullopt, {}, L""}
          .Call(ini, roomy));
}

// The model after an edit answers like a parse of the bytes it would write.
void CheckAgreesWithReparse(const IniFile& ini, const std::wstring& section, const std::wstring& key,
                            std::uint32_t roomy) {
  const IniFile fresh = IniFile::Parse(ini.Serialize(), ini.CodePage());
  ZEL_FUZZ_CHECK(fresh.Encoding() == ini.Encoding(), "the encoding changed on a rewrite");
  Query entries{"section", Shape::kList, section, {}, L""};
  entries.wholeSection = true;
  const Query queries[] = {{"sections", Shape::kList, {}, {}, L""},
                           {"keys", Shape::kList, section, {}, L""},
                           entries,
                           {"value", Shape::kString, section, key, L"<default>"}};
  for (const Query& q : queries) {
    const Answer mine = q.Call(ini, roomy), theirs = q.Call(fresh, roomy);
    ZEL_FUZZ_CHECK(mine.result == theirs.result && mine.error == theirs.error &&
                       mine.buffer.compare(0, mine.result + 1, theirs.buffer, 0, mine.result + 1) == 0,
                   q.Describe(roomy) + ": the edited model and a fresh parse of its bytes disagree");
  }
}

void ApplyEdit(IniFile& ini, const Edit& edit, std::uint32_t roomy) {
  const std::string before = ini.Serialize();
  const auto room = roomy + static_cast<std::uint32_t>(before.size());
  const std::wstring section = Pick(edit.sectionPick, List(ini, nullptr, room), edit.section);
  const std::wstring key = Pick(edit.keyPick, List(ini, section.c_str(), room), edit.key);
  const wchar_t* keyArg = edit.kind == Edit::kDeleteSection ? nullptr : key.c_str();
  const wchar_t* valueArg = edit.kind == Edit::kSet ? edit.value.c_str() : nullptr;
  const bool changed = ini.Write(section, keyArg, valueArg);
  const std::string after = ini.Serialize();
  const std::string what = "write section=" + Show(section) + " key=" + (keyArg ? Show(key) : "NULL") +
                           " value=" + (valueArg ? Show(edit.value) : "NULL");
  if (!changed) ZEL_FUZZ_CHECK(after == before, what + ": reported no change but the bytes changed");
  if (edit.kind != Edit::kSet) ZEL_FUZZ_CHECK(changed == (after != before), what);
  CheckAgreesWithReparse(ini, section, key, roomy + static_cast<std::uint32_t>(after.size()));
  if (edit.kind == Edit::kSet && Holdable(section, key, edit.value, ini)) {
    const Answer a = Query{"read back", Shape::kString, section, key, L"<default>"}.Call(
        ini, roomy + static_cast<std::uint32_t>(after.size()));
    ZEL_FUZZ_CHECK(std::wstring_view(a.buffer.data(), a.result) == edit.value,
                   what + ": read back " + Show(std::wstring_view(a.buffer.data(), a.result)));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::fuzz::UseTemporaryMachine();
  Input in(data, size);
  const std::uint32_t codePage = kCodePages[in.Byte() % kCodePages.size()];
  std::vector<Edit> edits(in.Byte() % 6);
  for (Edit& e : edits) {
    e.kind = static_cast<Edit::Kind>(in.Byte() % 3);
    e.sectionPick = in.Byte();
    e.keyPick = in.Byte();
    e.section = Make(in.Piece(6));
    e.key = Make(in.Piece(6));
    e.value = Make(in.Piece(8));
  }
  const std::wstring otherSection = Make(in.Piece(4));
  const std::wstring otherKey = Make(in.Piece(4));
  const std::wstring defaultValue = Make(in.Piece(4));
  const std::string_view bytes = in.Rest();

  IniFile ini = IniFile::Parse(bytes, codePage);
  // The dangling last byte of a UTF-16 file is no character; it may go before the first edit.
  const bool oddUtf16 = ini.Encoding() == IniEncoding::kUtf16Le && bytes.size() % 2 == 1;
  const std::string unedited = ini.Serialize();
  ZEL_FUZZ_CHECK(unedited == bytes || (oddUtf16 && unedited == bytes.substr(0, bytes.size() - 1)),
                 "an unedited file does not serialize to its own bytes");

  // Every answer is made of the file's characters, the default and separators; this much room
  // always holds it.
  const auto roomy = static_cast<std::uint32_t>(bytes.size() + defaultValue.size() + 8);
  CheckQueries(ini, roomy, otherSection, otherKey, defaultValue);
  for (const Edit& edit : edits) ApplyEdit(ini, edit, roomy);
  if (!edits.empty()) {
    const std::string written = ini.Serialize();
    ZEL_FUZZ_CHECK(IniFile::Parse(written, codePage).Serialize() == written, "a rewrite does not round-trip");
    CheckQueries(ini, roomy + static_cast<std::uint32_t>(written.size()), otherSection, otherKey,
                 defaultValue);
  }
  return 0;
}
