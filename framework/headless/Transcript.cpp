#include "framework/headless/Transcript.h"

#include <filesystem>
#include <system_error>

#include "framework/Backend.h"
#include "platform/Text.h"

namespace zel::fw::headless {

Transcript::Transcript(const std::string& hostPath) {
  // A pipe would hold the run until someone reads it, a device never fills: only a file is written.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(hostPath, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    detail::ReportError(
        L"the transcript " + text::FromUtf8(hostPath) +
        L" is not a regular file (a directory, a pipe or a device); the run goes on without one");
    return;
  }
  out_.open(hostPath, std::ios::binary | std::ios::app);
  if (!out_) detail::ReportError(L"cannot write the transcript " + text::FromUtf8(hostPath));
}

void Transcript::Record(std::wstring_view head) { Write(text::OneLine(head)); }

void Transcript::Field(std::wstring_view key, std::wstring_view value) {
  const std::wstring prefix = L"  " + std::wstring(key) + L":";
  std::size_t start = 0;
  while (true) {
    std::size_t end = value.find_first_of(L"\r\n", start);
    const std::wstring_view part =
        value.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    Write(part.empty() ? prefix : prefix + L" " + text::OneLine(part));
    if (end == std::wstring_view::npos) break;
    // "\r\n" is one line break.
    start = end + (value[end] == L'\r' && end + 1 < value.size() && value[end + 1] == L'\n' ? 2 : 1);
  }
}

void Transcript::Write(std::wstring_view line) {
  if (!out_.is_open() || !out_) return;
  out_ << text::ToUtf8(line) << '\n';
  out_.flush();
}

} // namespace zel::fw::headless
