#include "support/Clogger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Platform.h"
#include "support/Globals.h"

namespace {

namespace pf = zel::platform;

// Standard error hears once per log file that lines are lost: the log cannot say it itself, and a
// run that changes the machine must not pass in silence.
void ReportUnwritable(const std::wstring& path, const wchar_t* what, pf::ErrorCode rc) {
  static std::wstring reported;
  if (reported == path) return;
  reported = path;
  zel::fw::ReportError(L"the install log " + path + L" cannot be " + what + L": " + pf::ErrorBrief(rc) +
                       L"; what this run does is not logged");
}

// What goes before a line: a line end when the log ends in the middle of a line (a run that
// stopped on a full disk), so that the line stands on its own and keeps its time stamp first.
std::string LineStart(pf::OpenFile& file) {
  std::vector<std::uint8_t> last;
  if (file.ReadLast(1, last) != pf::err::kSuccess || last.empty() || last.back() == '\n') return {};
  return "\r\n";
}

// Appends one line with one write at the end of the log, so that a line of another writer never
// lands inside it. The log is opened and closed for every line: a written line survives a crash.
void AppendToLogFile(const std::string& line) {
  // Before start-up knows the install path there is no log, and nothing to report about one.
  if (g_strLogFile.empty()) return;
  std::unique_ptr<pf::OpenFile> file;
  if (const pf::ErrorCode rc = pf::Sys().openFile(g_strLogFile, pf::FileMode::kAppend, file);
      rc != pf::err::kSuccess) {
    ReportUnwritable(g_strLogFile, L"opened", rc);
    return;
  }
  const std::string bytes = LineStart(*file) + line;
  if (const pf::ErrorCode rc = file->Write(bytes.data(), bytes.size()); rc != pf::err::kSuccess)
    ReportUnwritable(g_strLogFile, L"written", rc);
}

} // namespace

std::wstring Clogger::BuildLine(const std::wstring& message) const {
  const pf::LocalTime t = pf::Sys().localTime();
  std::wstring line = zel::support::Format(L"%02u/%02u/%02u, %02u:%02u:%02u ", t.month, t.day, t.year, t.hour,
                                           t.minute, t.second);
  if (m_pszComponent && *m_pszComponent) {
    line += m_pszComponent;
    line += L": ";
  }
  line += message;
  line += L"\r\n";
  return line;
}

int Clogger::LogPacked(const wchar_t* format, std::span<const zel::support::FormatArg> args) const {
  const std::wstring line = BuildLine(zel::support::FormatPacked(format ? format : L"", args));
  // A failed conversion still writes the line, its characters outside ASCII as "?".
  AppendToLogFile(zel::codepage::FromWideOrAscii(pf::Sys().ansiCodePage(), line));
  return 0;
}
