#include "framework/headless/ResponseFile.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Text.h"

namespace zel::fw::headless {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == L'\r')) s.remove_suffix(1);
  return s;
}

std::wstring Lower(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return out;
}

// A signon line holds a password: reports show the line with the password masked.
std::wstring ReportedText(const std::wstring& kind, std::wstring_view line, const std::wstring& rest) {
  if (kind != L"signon") return std::wstring(line);
  std::wstring user, password;
  SplitFirstWord(rest, user, password);
  // Without a password the line is shown as written, blanks and all.
  if (password.empty() || text::EqualsNoCase(password, L"/default")) return std::wstring(line);
  return std::wstring(line.substr(0, line.size() - rest.size())) + user + L" ********";
}

} // namespace

void SplitFirstWord(std::wstring_view text, std::wstring& word, std::wstring& rest) {
  text = Trim(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  word.assign(text.substr(0, end));
  rest.assign(Trim(text.substr(end)));
}

bool ResponseFile::Load(const std::string& hostPath, std::wstring& error) {
  const std::wstring name = L"the response file " + text::FromUtf8(hostPath);
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(hostPath, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = name + L" is not a regular file (a directory, a pipe or a device) and is not read";
    return false;
  }
  std::string bytes;
  bool readable = false;
  try {
    std::ifstream in(hostPath, std::ios::binary);
    char chunk[1 << 16];
    // Read to one chunk past the limit at most, also for a file that grew since it was looked at.
    while (in && bytes.size() <= kMaxBytes) {
      in.read(chunk, sizeof chunk);
      bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    readable = in.eof() || bytes.size() > kMaxBytes;
  } catch (const std::exception&) {
    // A name that became something else than a file since: as unreadable.
  }
  if (!readable) {
    error = L"cannot read " + name;
    return false;
  }
  if (bytes.size() > kMaxBytes) {
    error = name + L" is larger than " + std::to_wstring(kMaxBytes) + L" bytes and is not read";
    return false;
  }
  Parse(bytes);
  return true;
}

void ResponseFile::Parse(std::string_view utf8) {
  entries_.clear();
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  const std::wstring all = text::FromUtf8(utf8);
  std::size_t start = 0;
  for (int number = 1; start <= all.size(); ++number) {
    std::size_t end = all.find(L'\n', start);
    if (end == std::wstring::npos) end = all.size();
    const std::wstring_view line = Trim(std::wstring_view(all).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == L'#') continue;
    Entry entry;
    entry.line = number;
    SplitFirstWord(line, entry.kind, entry.rest);
    entry.kind = Lower(entry.kind);
    entry.text = ReportedText(entry.kind, line, entry.rest);
    entries_.push_back(std::move(entry));
  }
}

ResponseFile::Entry* ResponseFile::NextOf(std::wstring_view kind) {
  for (Entry& e : entries_) {
    if (!e.used && e.kind == kind) return &e;
  }
  return nullptr;
}

std::vector<const ResponseFile::Entry*> ResponseFile::Unused() const {
  std::vector<const Entry*> unused;
  for (const Entry& e : entries_) {
    if (!e.used) unused.push_back(&e);
  }
  return unused;
}

} // namespace zel::fw::headless
