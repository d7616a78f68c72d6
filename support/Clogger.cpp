#include "support/Clogger.h"

#include <memory>
#include <string>

#include "platform/CodePage.h"
#include "platform/Platform.h"
#include "support/AppendFile.h"
#include "support/Globals.h"

namespace {

namespace pf = zel::platform;

// Appends the bytes of one line; the line is lost when the file can be neither opened nor written,
// for the log is where the tool would report it.
void AppendToLogFile(const std::string& bytes) {
  std::unique_ptr<pf::OpenFile> file;
  bool created = false;
  if (zel::support::OpenForAppend(g_strLogFile, file, created) != pf::err::kSuccess) return;
  (void)file->Write(bytes.data(), bytes.size());
} // the file is closed here, after every line

} // namespace

std::wstring Clogger::BuildLine(const std::wstring& message) const {
  const pf::LocalTime t = pf::Sys().localTime();
  std::wstring line = zel::support::Format(L"%02u/%02u/%02u, %02u:%02u:%02u ", t.month, t.day,
                                           t.year, t.hour, t.minute, t.second);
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
