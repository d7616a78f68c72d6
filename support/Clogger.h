#pragma once
// Clogger: the base through which every part of the tool appends to the install log
// (g_strLogFile, "instlog.txt" in the install path).
//
// One call writes one line:
//   "MM/DD/YYYY, hh:mm:ss " + component + ": " + message + "\r\n"
// (the component and its ": " are left out when the name is empty), converted to the machine's ANSI
// code page. The file is opened and closed for every line, so a written line survives a crash; each
// line reaches the end of the file in one write, so a line of another writer never lands inside it.
// A line written to a log that ends in the middle of a line (a run that stopped on a full disk)
// starts on a line of its own. A log that cannot be opened or written loses the
// line, and standard error is told so once, with the log's path and the error.
//
// The message is a format checked when it is compiled (support/Format.h): Log(L"Copying %s rc=%d",
// path, rc). Text from outside (a path, a command line) is never a format; log it on a line of its
// own as Log(L"%s", path). A text argument cannot end the line early: its line breaks and other
// control characters are written as escapes ("\n", "\xHH", ...), so one call stays one line.
#include <span>

#include "support/Format.h"

inline constexpr wchar_t kZelinplgComponent[] = L"ZELINPLG";

class Clogger {
public:
  // `component` must outlive the object; a null or empty name writes no component.
  explicit Clogger(const wchar_t* component = kZelinplgComponent) : m_pszComponent(component) {}

  // Formats and appends one line; always returns 0.
  template <class... Args>
  int Log(zel::support::FormatString<Args...> format, const Args&... args) const {
    if constexpr (sizeof...(Args) == 0) {
      return LogPacked(format.get(), {});
    } else {
      const zel::support::FormatArg packed[] = {zel::support::FormatArg(args)...};
      return LogPacked(format.get(), packed);
    }
  }

  // Log with arguments packed by a variadic caller (a trace hook); mismatches show markers.
  int LogPacked(const wchar_t* format, std::span<const zel::support::FormatArg> args) const;

  // The whole line Log would write for `message` at the platform's current local time (no file).
  std::wstring BuildLine(const std::wstring& message) const;

private:
  const wchar_t* m_pszComponent;
};
