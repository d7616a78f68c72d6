/*
 * Keeps the process handle of one program started through the platform's shell call, so callers
 * can wait for it and read its exit code. m_bEnded is set only when a wait reports the process
 * signalled, and it gates GetExitCode. Close releases the handle and is called before each Start
 * and on destruction.
 */
#include "plugin/ShellProcess.h"

namespace pf = zel::platform;

ShellProcess::~ShellProcess() { Close(); }

void ShellProcess::Close() {
  if (m_hProcess != pf::kInvalidProcess) pf::Sys().closeProcess(m_hProcess);
  m_hProcess = pf::kInvalidProcess;
  m_bEnded = false;
}

void ShellProcess::Start(const std::wstring& file, const std::wstring& parameters) {
  // A second start lets go of the first program, as a new request would.
  Close();
  m_dwResult = pf::Sys().shellExecute(file, parameters, L"", m_hProcess);
  // A failed start keeps no handle: WaitForEnd then returns true at once, and GetExitCode returns
  // false.
  if (m_dwResult != pf::err::kSuccess) m_hProcess = pf::kInvalidProcess;
}

void ShellProcess::StartAndWait(const std::wstring& file, const std::wstring& parameters,
                                std::uint32_t milliseconds) {
  Start(file, parameters);
  m_bTimedOut = false;
  m_dwEndResult = pf::err::kSuccess;
  if (m_hProcess == pf::kInvalidProcess) return;
  const std::uint32_t waited = pf::Sys().waitForProcess(m_hProcess, milliseconds);
  // With kInfinite, a timeout result does not end the program; m_bEnded simply stays false.
  if (waited == pf::kWaitTimeout && milliseconds != pf::kInfinite) {
    m_bTimedOut = true;
    m_dwEndResult = pf::Sys().terminateProcess(m_hProcess, kTimedOutExitCode);
    return;
  }
  m_bEnded = waited == pf::kWaitObject0;
}

bool ShellProcess::WaitForEnd(std::uint32_t milliseconds) {
  if (m_hProcess == pf::kInvalidProcess || m_bEnded) return true;
  m_bEnded = pf::Sys().waitForProcess(m_hProcess, milliseconds) == pf::kWaitObject0;
  return m_bEnded;
}

bool ShellProcess::GetExitCode(std::uint32_t& exitCode) const {
  if (!m_bEnded) return false;
  return pf::Sys().processExitCode(m_hProcess, exitCode) == pf::err::kSuccess;
}
