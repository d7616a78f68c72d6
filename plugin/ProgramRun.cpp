// Running a plug-in's programs at the points of its life that its SETUP.INI names, and starting a
// command line and waiting for it.
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/ShellProcess.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

namespace pf = zel::platform;
using zel::text::EqualsNoCase;

namespace {

const std::wstring kNoDirectory;

// A program of an unattended run that outlived its time (g_dwProgramTimeLimit) was ended; its step
// fails either way, and the log says whether it could be ended.
void LogTimedOut(const Clogger& log, const std::wstring& program, pf::ErrorCode endResult) {
  const std::uint32_t seconds = g_dwProgramTimeLimit / 1000;
  if (endResult == pf::err::kSuccess)
    log.Log(L"Program %s did not end within %u seconds and was ended; its step fails", program, seconds);
  else
    log.Log(L"Program %s did not end within %u seconds and could not be ended, rc= %d; its step fails",
            program, seconds, endResult);
}

// Returned by ExecuteAndWait.
constexpr int kExecuted = 0;
constexpr int kNotStarted = 3;
constexpr int kWaitFailed = 4;
constexpr int kNoExitCode = 5;

} // namespace

const std::wstring& zelPlugin::ProgramDirectory(const std::wstring& section) const {
  // The programs before an install or upgrade run from the source, the others from the copy
  // that the install made.
  if (EqualsNoCase(section, L"PreInstallProgram") || EqualsNoCase(section, L"PreUpgradeProgram"))
    return m_strSourceDir;
  if (EqualsNoCase(section, L"PostInstallProgram") || EqualsNoCase(section, L"PostUpgradeProgram") ||
      EqualsNoCase(section, L"UninstallProgram"))
    return m_strInstallPath;
  return kNoDirectory;
}

bool zelPlugin::RunProgram(const std::wstring& catalogue, const std::wstring& descriptor,
                           const std::wstring& section, ShellProcess* unwaited) {
  std::wstring recorded;
  ReadIniValue(m_strId, section, recorded, catalogue);
  if (!EqualsNoCase(recorded, L"Y")) return true;

  std::wstring program, cmdLine, checkRC, wait;
  ReadIniValue(section, L"Program", program, descriptor);
  ReadIniValue(section, L"CmdLine", cmdLine, descriptor);
  ReadIniValue(section, L"CheckReturnCode", checkRC, descriptor);
  ReadIniValue(section, L"Wait", wait, descriptor);
  const bool check = EqualsNoCase(checkRC, L"Y");
  if (check) wait = L"Y";

  // The descriptor read here is another file than the one whose Program the catalogue records:
  // its value is checked again before it becomes part of a path that is run.
  if (program.empty()) {
    Log(L"The program section %s in %s does not have a required Program value.", section, descriptor);
    return !check;
  }
  if (!AcceptEntry(program)) return !check;

  const std::wstring path = ProgramDirectory(section) + L"\\" + program;
  Log(L"Program %s is going to be executed, Wait= %s, CheckRC= %s", path, wait, checkRC);
  return StartProgram(path, cmdLine, !EqualsNoCase(wait, L"N"), check, unwaited);
}

bool zelPlugin::StartProgram(const std::wstring& path, const std::wstring& cmdLine, bool waitForEnd,
                             bool check, ShellProcess* unwaited) const {
  ShellProcess local;
  ShellProcess& process = unwaited != nullptr && !waitForEnd ? *unwaited : local;
  // The program may read the catalogue, and change it.
  ShowCatalogue(zel::plugin::Catalogue::Then::kReread);
  if (waitForEnd)
    process.StartAndWait(path, cmdLine, g_dwProgramTimeLimit);
  else
    process.Start(path, cmdLine);

  const std::uint32_t rc = process.GetResult();
  if (rc != pf::err::kSuccess) {
    if (check) {
      Fail(L"Execution failed for %s rc = %d", path, rc);
      return false;
    }
    Log(L"Execution failed for %s rc = %d", path, rc);
  } else if (process.TimedOut()) {
    LogTimedOut(*this, path, process.GetEndResult());
    m_outcome.reasons.push_back(
        zel::support::Format(L"Program %s did not end within %u seconds", path, g_dwProgramTimeLimit / 1000));
    return false;
  } else if (waitForEnd && !AcceptExitCode(process, path, check)) {
    return false;
  }
  Log(L"Execution of program %s, successful rc= %d", path, rc);
  return true;
}

bool zelPlugin::AcceptExitCode(const ShellProcess& process, const std::wstring& path, bool check) const {
  std::uint32_t exitCode = 0;
  // No exit code is known when the start gave no process to wait for or the wait failed: the start
  // itself succeeded, which is enough only where the section does not ask for the exit code.
  if (!process.GetExitCode(exitCode)) {
    if (!check) {
      Log(L"The exit code of program %s cannot be read", path);
      return true;
    }
    Fail(L"The exit code of program %s cannot be read", path);
    return false;
  }
  // With the check asked for, a program that reports an error fails the step it belongs to.
  if (check && exitCode != 0) {
    Fail(L"Program %s ended with exit code %u", path, exitCode);
    return false;
  }
  Log(L"Program %s ended with exit code %u", path, exitCode);
  return true;
}

int zelPlugin::ExecuteAndWait(const std::wstring& commandLine, const std::wstring& workingDirectory) const {
  std::uint32_t exitCode = 0;
  const int result = ExecuteAndWait(commandLine, workingDirectory, exitCode);
  return result == kNoExitCode ? kExecuted : result;
}

int zelPlugin::ExecuteAndWait(const std::wstring& commandLine, const std::wstring& workingDirectory,
                              std::uint32_t& exitCode) const {
  exitCode = 0;
  // The command line goes through a buffer of fixed size that a NUL would end: one that does not
  // fit whole would run another command than the one asked for.
  if (commandLine.size() > kMaxCommandLine || commandLine.find(L'\0') != std::wstring::npos) {
    Log(L"Command line of %u characters is not executed: it holds a NUL or is longer than %u: %s",
        commandLine.size(), kMaxCommandLine, commandLine);
    return kNotStarted;
  }
  Log(L"Executing %s", commandLine);
  ShowCatalogue(zel::plugin::Catalogue::Then::kReread);
  pf::ProcessHandle process = pf::kInvalidProcess;
  if (const pf::ErrorCode rc = pf::Sys().createProcess(commandLine, workingDirectory, process);
      rc != pf::err::kSuccess) {
    Log(L"CreateProcess rc=%d\n", rc);
    return kNotStarted;
  }
  const std::uint32_t waited = pf::Sys().waitForProcess(process, g_dwProgramTimeLimit);
  if (waited == pf::kWaitTimeout && g_dwProgramTimeLimit != pf::kInfinite)
    LogTimedOut(*this, commandLine, pf::Sys().terminateProcess(process, ShellProcess::kTimedOutExitCode));
  pf::ErrorCode exitRc = pf::err::kSuccess;
  if (waited == pf::kWaitObject0) exitRc = pf::Sys().processExitCode(process, exitCode);
  pf::Sys().closeProcess(process);
  if (waited != pf::kWaitObject0) {
    Log(L"CMDWITH - wait ended abnormally, rc=%ld\n", waited);
    return kWaitFailed;
  }
  if (exitRc != pf::err::kSuccess) {
    Log(L"The exit code of %s cannot be read, rc=%d", commandLine, exitRc);
    return kNoExitCode;
  }
  return kExecuted;
}
