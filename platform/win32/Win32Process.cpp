// Processes of the Windows back end: GetCommandLineW, CreateProcessW, ShellExecuteExW and the
// process handle calls. A process handle of the interface is the HANDLE itself.
#include "platform/win32/Win32Calls.h" // first: the Windows headers below build on it
#include <shellapi.h>

#include <vector>

#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

HANDLE ToHandle(ProcessHandle process) { return reinterpret_cast<HANDLE>(process); }

} // namespace

std::wstring Win32Platform::commandLine() {
  const wchar_t* line = ::GetCommandLineW();
  return line ? line : L"";
}

ErrorCode Win32Platform::createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                       ProcessHandle& process) {
  process = kInvalidProcess;
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &info))
    return LastError();
  ::CloseHandle(info.hThread);
  process = reinterpret_cast<ProcessHandle>(info.hProcess);
  return err::kSuccess;
}

ErrorCode Win32Platform::shellExecute(const std::wstring& file, const std::wstring& parameters,
                                      const std::wstring& directory, ProcessHandle& process) {
  process = kInvalidProcess;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error dialog of the shell: the caller logs and reports the code itself.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) return LastError();
  // A document opened in a program that was running already gives no process to wait for.
  if (info.hProcess != nullptr) process = reinterpret_cast<ProcessHandle>(info.hProcess);
  return err::kSuccess;
}

std::uint32_t Win32Platform::waitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(ToHandle(process), milliseconds);
}

ErrorCode Win32Platform::processExitCode(ProcessHandle process, std::uint32_t& exitCode) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(ToHandle(process), &code)) return LastError();
  exitCode = code;
  return err::kSuccess;
}

ErrorCode Win32Platform::terminateProcess(ProcessHandle process, std::uint32_t exitCode) {
  if (::TerminateProcess(ToHandle(process), exitCode)) return err::kSuccess;
  const ErrorCode error = LastError();
  // Windows refuses (5) to end a process that has ended already; that one is left as it is.
  if (error == err::kAccessDenied && ::WaitForSingleObject(ToHandle(process), 0) == WAIT_OBJECT_0)
    return err::kSuccess;
  return error;
}

void Win32Platform::closeProcess(ProcessHandle process) {
  if (process != kInvalidProcess && process != 0) ::CloseHandle(ToHandle(process));
}

} // namespace zel::platform::win32
