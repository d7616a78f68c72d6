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
  if (m_dwResult != pf::err::kSuccess) m_hProcess = pf::kInvalidProcess;
}

void ShellProcess::StartAndWait(const std::wstring& file, const std::wstring& parameters) {
  Start(file, parameters);
  if (m_hProcess == pf::kInvalidProcess) return;
  m_bEnded = pf::Sys().waitForProcess(m_hProcess, pf::kInfinite) == pf::kWaitObject0;
}

bool ShellProcess::GetExitCode(std::uint32_t& exitCode) const {
  if (!m_bEnded) return false;
  return pf::Sys().processExitCode(m_hProcess, exitCode) == pf::err::kSuccess;
}
