#pragma once
// The machine's REGEDIT.EXE for the Windows test machine. The layers import registry files by
// starting REGEDIT.EXE and check only its exit code; the tests then read the machine's registry.
// Windows' own regedit would write the system's registry, not the machine's scratch hives, so the
// machine's REGEDIT.EXE (a file that InstallRegedit lays down, as on Linux) is run in this process:
// the same import the emulated machine's regedit does, over the machine's platform. Every other
// program starts for real.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Platform.h"
#include "platform/ProxyPlatform.h"
#include "platform/Text.h"
#include "tests/common/Win32TestMachine.h"
#include "regfile/FileArgument.h"
#include "regfile/RegImport.h"

namespace zel::test {

class MachineProgramsPlatform : public platform::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;

  platform::ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                                   const std::wstring& directory, platform::ProcessHandle& process) override {
    if (!text::EqualsNoCase(file, L"REGEDIT.EXE") && !text::EqualsNoCase(file, L"REGEDIT"))
      return inner().shellExecute(file, parameters, directory, process);
    process = platform::kInvalidProcess;
    // Where Windows looks for a bare name of the machine: its system and Windows directories.
    std::uint32_t attributes = 0;
    if (inner().getFileAttributes(inner().systemDirectory() + L"\\REGEDIT.EXE", attributes) != 0 &&
        inner().getFileAttributes(inner().windowsDirectory() + L"\\REGEDIT.EXE", attributes) != 0)
      return platform::err::kFileNotFound;
    process = kFirstHandle + ended_.size() + closed_;
    // Another process: it sees the machine, not what the caller put in front of it.
    WithoutTransactionsOnWine machine(inner());
    platform::PlatformOverride use(machine);
    ended_[process] = Regedit(platform::CommandLineToArgv(L"REGEDIT.EXE" + parameters));
    return platform::err::kSuccess;
  }
  std::uint32_t waitForProcess(platform::ProcessHandle process, std::uint32_t milliseconds) override {
    return ended_.count(process) ? platform::kWaitObject0 : inner().waitForProcess(process, milliseconds);
  }
  platform::ErrorCode processExitCode(platform::ProcessHandle process, std::uint32_t& exitCode) override {
    const auto it = ended_.find(process);
    if (it == ended_.end()) return inner().processExitCode(process, exitCode);
    exitCode = it->second;
    return platform::err::kSuccess;
  }
  void closeProcess(platform::ProcessHandle process) override {
    if (ended_.erase(process))
      ++closed_;
    else
      inner().closeProcess(process);
  }

private:
  // Wine 8 has no RegOpenKeyTransactedW (the process aborts when it is called), so under Wine the
  // import is told that transactions are not supported and writes at once, as it does on a
  // machine without them.
  class WithoutTransactionsOnWine : public platform::ProxyPlatform {
  public:
    using ProxyPlatform::ProxyPlatform;
    platform::ErrorCode regBeginTransaction() override {
      return RunsOnWine() ? platform::err::kNotSupported : inner().regBeginTransaction();
    }
  };

  // Above any handle Windows gives a process of the tests.
  static constexpr platform::ProcessHandle kFirstHandle = 0x7E000000;

  // regedit /S FILE...: 0 when every file was imported completely, 1 otherwise.
  static std::uint32_t Regedit(const std::vector<std::wstring>& argv) {
    bool silent = false, ok = true;
    std::vector<std::wstring> files;
    for (std::size_t i = 1; i < argv.size(); ++i) {
      if (text::EqualsNoCase(argv[i], L"/S"))
        silent = true;
      else
        files.push_back(argv[i]);
    }
    if (!silent || files.empty()) return 1;
    for (const std::wstring& file : files) {
      std::vector<std::uint8_t> bytes;
      if (regfile::ReadFileArgument(file, bytes) != platform::err::kSuccess) {
        ok = false;
        continue;
      }
      ok = regfile::ImportRegFile(bytes, [](std::size_t, const std::wstring&, const std::wstring&) {}) ==
               regfile::ImportOutcome::kImported &&
           ok;
    }
    return ok ? 0 : 1;
  }

  std::map<platform::ProcessHandle, std::uint32_t> ended_;
  std::size_t closed_ = 0;
};

} // namespace zel::test
