#pragma once
// ShellProcess: one program started the way the Windows shell opens a file ("open", normal window),
// keeping the process handle so that the caller may wait for it. Used to start REGEDIT, the
// plug-in's programs and zelunnav.exe. Destroying it closes the handle; the program runs on.
#include <cstdint>
#include <string>

#include "platform/Platform.h"

class ShellProcess {
public:
  ShellProcess() = default;
  ~ShellProcess();
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // Starts `file` with `parameters` (empty for none) in the tool's current directory. The result
  // code is 0 after a start, otherwise the platform's error code (2 missing, 5 not runnable, ...).
  void Start(const std::wstring& file, const std::wstring& parameters);
  // The exit code a program ended for running too long is given (ERROR_TIMEOUT).
  static constexpr std::uint32_t kTimedOutExitCode = 1460;

  // Start, then wait for the program to end: without a limit, or for `milliseconds`, after which
  // a program still running is ended (TimedOut). A start that gave no process handle has nothing
  // to wait for.
  void StartAndWait(const std::wstring& file, const std::wstring& parameters,
                    std::uint32_t milliseconds = zel::platform::kInfinite);

  // 0 after a successful start, otherwise the platform's error code of the start.
  std::uint32_t GetResult() const { return m_dwResult; }
  // The started program's exit code once it has ended (StartAndWait); false while it runs, when
  // it was not started, or when the platform cannot tell.
  bool GetExitCode(std::uint32_t& exitCode) const;
  // Whether the last StartAndWait ran out of time; the program was then ended, and GetEndResult
  // is the platform's code of ending it (0 when it was ended).
  bool TimedOut() const { return m_bTimedOut; }
  std::uint32_t GetEndResult() const { return m_dwEndResult; }

  // Waits up to `milliseconds` for a program started without waiting; true once it has ended (or
  // when nothing was started), false while it still runs or the wait failed.
  bool WaitForEnd(std::uint32_t milliseconds);

private:
  void Close();

  zel::platform::ProcessHandle m_hProcess = zel::platform::kInvalidProcess;
  std::uint32_t m_dwResult = 0;
  bool m_bEnded = false;
  bool m_bTimedOut = false;
  std::uint32_t m_dwEndResult = 0;
};
