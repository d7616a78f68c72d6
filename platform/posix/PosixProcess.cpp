// Processes of the POSIX back end: the process's own Windows command line, and children started
// from a Windows command line (CreateProcessW) or a program and its parameters (ShellExecuteExW).
//
// A child runs the host file its Windows program path maps to, with the arguments of its command
// line split by the Windows rules and encoded in UTF-8. Two variables of its environment tie it to
// this process: ZELINPLG_ROOT, the machine root of this platform instance, and
// ZELINPLG_COMMAND_LINE, the exact Windows command line, which the child's commandLine() takes
// (when it agrees with the child's arguments) and then removes from its environment.
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "platform/WinPath.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/ErrnoMap.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/ProcessTable.h"

extern char** environ;

namespace zel::platform::posix {
namespace {

constexpr const char* kCommandLineVariable = "ZELINPLG_COMMAND_LINE";
constexpr const char* kRootVariable = "ZELINPLG_ROOT";

// ---------------------------------------------------------------------------------------------
// The process's own arguments

std::mutex& ArgumentsMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& StoredArguments() {
  static std::vector<std::string> args;
  return args;
}

std::vector<std::string> ArgumentsFromProc() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::string> args;
  {
    std::lock_guard lock(ArgumentsMutex());
    args = StoredArguments();
  }
  if (args.empty()) args = ArgumentsFromProc();
  std::vector<std::wstring> wide;
  for (const auto& a : args) wide.push_back(text::FromUtf8(a));
  return wide;
}

// The command line our parent passed, taken out of the environment the first time it is asked
// for, so that programs this process starts by other means never see it.
const std::wstring& InheritedCommandLine() {
  static const std::wstring line = [] {
    std::wstring value;
    if (const char* v = std::getenv(kCommandLineVariable)) {
      value = text::FromUtf8(v);
      unsetenv(kCommandLineVariable);
    }
    return value;
  }();
  return line;
}

// True when `line` splits into the arguments this process really has (the program aside). A
// command line meant for another process (one inherited through a program that is not ours)
// does not pass.
bool AgreesWith(const std::wstring& line, const std::vector<std::wstring>& args) {
  std::vector<std::wstring> split = CommandLineToArgv(line);
  if (split.size() != args.size() || args.empty()) return false;
  for (std::size_t i = 1; i < args.size(); ++i)
    if (split[i] != args[i]) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Finding the program

struct Program {
  ErrorCode error = err::kSuccess;
  std::wstring windowsPath;
  std::string hostPath;
};

Program Locate(const MachineRoot& root, const std::wstring& windowsPath) {
  Program p;
  p.windowsPath = windowsPath;
  // Running the program is the job: C:\Windows\System32\REGEDIT.EXE is a link to the host's build.
  MachineRoot::Resolved r = root.Resolve(windowsPath, MachineRoot::Links::kFollowed);
  if (r.error != err::kSuccess)
    p.error = r.error;
  else if (r.hasWildcard)
    p.error = err::kInvalidName;
  else if (!r.exists)
    p.error = err::kFileNotFound;
  else if (r.isDirectory)
    p.error = err::kAccessDenied;
  p.hostPath = r.hostPath;
  return p;
}

Program FindProgram(PosixPlatform& platform, const std::wstring& program) {
  if (program.empty()) return Program{err::kFileNotFound, {}, {}};
  if (!IsBareName(program)) return Locate(platform.root(), program);
  // A bare name without an extension gets ".exe", as CreateProcessW does.
  for (const std::wstring& path : platform.SearchPaths(program, L".exe")) {
    Program p = Locate(platform.root(), path);
    if (p.error == err::kSuccess) return p;
  }
  return Program{err::kFileNotFound, {}, {}};
}

// ---------------------------------------------------------------------------------------------
// Starting the child

std::vector<std::string> ChildEnvironment(const std::string& hostRoot, const std::wstring& line) {
  std::vector<std::string> env;
  const std::string rootPrefix = std::string(kRootVariable) + "=";
  const std::string linePrefix = std::string(kCommandLineVariable) + "=";
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    if (entry.starts_with(rootPrefix) || entry.starts_with(linePrefix)) continue;
    env.push_back(std::move(entry));
  }
  std::error_code ec;
  std::filesystem::path absoluteRoot = std::filesystem::absolute(hostRoot, ec);
  env.push_back(rootPrefix + (ec ? hostRoot : absoluteRoot.string()));
  env.push_back(linePrefix + text::ToUtf8(line));
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> ptrs;
  for (auto& s : strings) ptrs.push_back(s.data());
  ptrs.push_back(nullptr);
  return ptrs;
}

class SpawnSetup {
public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  void ChangeDirectory(const std::string& dir) {
    posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
  }
  // posix_spawn reports a failed exec synchronously as its result.
  int Spawn(pid_t& pid, const std::string& path, std::vector<std::string>& args,
            std::vector<std::string>& env) {
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    return posix_spawn(&pid, path.c_str(), &actions_, &attr_, argv.data(), envp.data());
  }

private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// The working directory as a host directory: "" to inherit; 267 when it is no directory.
[[nodiscard]] ErrorCode HostDirectory(const MachineRoot& root, const std::wstring& windowsDir,
                                      std::string& host) {
  host.clear();
  if (windowsDir.empty()) return err::kSuccess;
  MachineRoot::Resolved r = root.Resolve(windowsDir);
  if (r.error != err::kSuccess || !r.exists || !r.isDirectory) return err::kDirectory;
  host = r.hostPath;
  return err::kSuccess;
}

} // namespace

void PosixPlatform::SetProcessArguments(int argc, char** argv) {
  std::lock_guard lock(ArgumentsMutex());
  auto& stored = StoredArguments();
  stored.clear();
  for (int i = 0; i < argc && argv && argv[i]; ++i) stored.emplace_back(argv[i]);
}

std::wstring PosixPlatform::commandLine() {
  std::vector<std::wstring> args = ProcessArguments();
  const std::wstring& inherited = InheritedCommandLine();
  if (!inherited.empty() && AgreesWith(inherited, args)) return inherited;
  if (args.empty()) return {};
  // Started from a host shell: the program by its Windows name when it lies in the machine root.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::wstring windowsName = root().ToWindows(self.string());
    if (!windowsName.empty()) args[0] = windowsName;
  }
  return BuildCommandLine(args);
}

ErrorCode PosixPlatform::createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                       ProcessHandle& process) {
  process = kInvalidProcess;
  std::vector<std::wstring> args = CommandLineToArgv(commandLine);
  Program program = FindProgram(*this, args.empty() ? std::wstring() : args[0]);
  if (program.error != err::kSuccess) return program.error;
  std::string hostDir;
  if (ErrorCode rc = HostDirectory(root(), workingDirectory, hostDir); rc != err::kSuccess) return rc;

  std::vector<std::string> hostArgs;
  for (const auto& a : args) hostArgs.push_back(text::ToUtf8(a));
  std::vector<std::string> env = ChildEnvironment(root().HostRoot(), commandLine);
  SpawnSetup setup;
  if (!hostDir.empty()) setup.ChangeDirectory(hostDir);
  pid_t pid = -1;
  if (int e = setup.Spawn(pid, program.hostPath, hostArgs, env); e != 0) return FromErrno(e);
  process = processes_->Add(pid);
  return err::kSuccess;
}

ErrorCode PosixPlatform::shellExecute(const std::wstring& file, const std::wstring& parameters,
                                      const std::wstring& directory, ProcessHandle& process) {
  process = kInvalidProcess;
  Program program = FindProgram(*this, file);
  if (program.error != err::kSuccess) return program.error;
  // The child sees its full program path in quotes, then the parameters as given.
  std::wstring line = L"\"" + program.windowsPath + L"\"";
  if (!parameters.empty()) line += L" " + parameters;
  return createProcess(line, directory, process);
}

std::uint32_t PosixPlatform::waitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
  return processes_->Wait(process, milliseconds);
}

ErrorCode PosixPlatform::processExitCode(ProcessHandle process, std::uint32_t& exitCode) {
  return processes_->ExitCode(process, exitCode);
}

ErrorCode PosixPlatform::terminateProcess(ProcessHandle process, std::uint32_t exitCode) {
  return processes_->Terminate(process, exitCode);
}

void PosixPlatform::closeProcess(ProcessHandle process) { processes_->Close(process); }

} // namespace zel::platform::posix
