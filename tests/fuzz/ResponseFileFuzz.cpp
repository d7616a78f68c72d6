// The response file of the headless framework on any bytes. Promises checked
// (framework/headless/ResponseFile.h, docs/framework.md):
//  - blank lines and '#' lines give no entry; an entry's kind is its first word in lower case, its
//    text and rest are trimmed, its line number is the 1-based number of its line;
//  - each kind hands out its own entries in file order, each once, and then none is unused;
//  - Windows line ends and a byte-order mark change nothing;
//  - a message-box answer that is read spells back the same way;
//  - the text of a signon line shows its password masked.
//
// Input: the file's bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Answers.h"
#include "framework/headless/ResponseFile.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using zel::fuzz::Show;
using zel::fw::headless::ResponseFile;

struct Seen {
  int line;
  std::wstring kind, rest, text;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Entries(std::string_view bytes) {
  ResponseFile file;
  file.Parse(bytes);
  std::vector<Seen> out;
  for (const ResponseFile::Entry* e : file.Unused()) out.push_back({e->line, e->kind, e->rest, e->text});
  return out;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool Trimmed(std::wstring_view s) {
  return s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back()) && s.back() != L'\r');
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}

std::string Describe(const Seen& e) {
  return "line " + std::to_string(e.line) + " kind " + Show(e.kind) + " rest " + Show(e.rest) + " text " +
         Show(e.text);
}

void CheckEntry(const Seen& e, int previousLine, int lines) {
  const std::string what = Describe(e);
  ZEL_FUZZ_CHECK(e.line > previousLine && e.line <= lines, what + ": line number out of order");
  ZEL_FUZZ_CHECK(!e.text.empty() && e.text.front() != L'#',
                 what + ": a blank or comment line became an entry");
  ZEL_FUZZ_CHECK(Trimmed(e.text) && Trimmed(e.rest) && !e.kind.empty(), what + ": not trimmed");
  ZEL_FUZZ_CHECK(e.kind == Lower(e.kind) && e.kind.find_first_of(L" \t") == std::wstring::npos, what);
  ZEL_FUZZ_CHECK(Lower(e.text).starts_with(e.kind), what + ": kind not from the text");
  if (e.kind == L"signon") {
    std::wstring user, password;
    zel::fw::headless::SplitFirstWord(e.rest, user, password);
    const bool secret = !password.empty() && Lower(password) != L"/default";
    ZEL_FUZZ_CHECK(e.text.ends_with(secret ? user + L" ********" : e.rest), what + ": password not masked");
  } else {
    ZEL_FUZZ_CHECK(e.text.ends_with(e.rest), what + ": rest not from the text");
  }
  if (e.kind == L"messagebox") {
    std::wstring word, fragment;
    zel::fw::headless::SplitFirstWord(e.rest, word, fragment);
    zel::fw::Answer answer{};
    if (zel::fw::ParseAnswer(word, answer))
      ZEL_FUZZ_CHECK(zel::fw::AnswerName(answer) == Lower(word), what + ": answer spelt back differently");
  }
}

// Each kind's entries come out of NextOf in file order, and afterwards nothing is unused.
void CheckHandOut(std::string_view bytes, const std::vector<Seen>& entries) {
  ResponseFile file;
  file.Parse(bytes);
  for (const Seen& e : entries) {
    ResponseFile::Entry* next = file.NextOf(e.kind);
    ZEL_FUZZ_CHECK(next && next->line == e.line, Describe(e) + ": not the next of its kind");
    next->used = true;
  }
  ZEL_FUZZ_CHECK(file.Unused().empty(), "entries left after every kind was read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Seen> entries = Entries(bytes);
  const int lines = 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  int previous = 0;
  for (const Seen& e : entries) {
    CheckEntry(e, previous, lines);
    previous = e.line;
  }
  CheckHandOut(bytes, entries);

  std::string crlf;
  for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ZEL_FUZZ_CHECK(Entries(crlf) == entries, "CR LF line ends give other entries");
  if (!bytes.starts_with("\xEF\xBB\xBF"))
    ZEL_FUZZ_CHECK(Entries("\xEF\xBB\xBF" + std::string(bytes)) == entries,
                   "a byte-order mark gives other entries");
  return 0;
}
