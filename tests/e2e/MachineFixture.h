#pragma once
// End-to-end fixture: a fresh machine root per test made by build/bin/make-machine, and helpers
// to run the project's programs in it with the headless framework.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Starts `argv` with `env` added to this process's environment and returns its process id (-1
// when it cannot be started). Standard output and error go to `outputFile` when it is given. With
// `ownGroup` the program leads a process group of its own, so that it and every program it starts
// can be killed together (kill(-pid, ...)).
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& outputFile = {}, bool ownGroup = false) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& add : env)
      if (entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0) replaced = true;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> envp, args;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

// Waits for a program StartProgram started; its exit code (or 128 + signal, -1 when none started).
inline int WaitProgram(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `argv` with `env` added to this process's environment; returns the exit code (or 128 +
// signal). Standard output and error go to `outputFile` when it is given.
inline int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& outputFile = {}) {
  return WaitProgram(StartProgram(argv, env, outputFile));
}

class MachineTest : public ::testing::Test {
protected:
  // Makes the machine; `samples` also publishes the sample plug-ins; `options` go to make-machine
  // as they are ("--language", "MRI2961").
  void MakeMachine(bool samples = false, const std::vector<std::string>& options = {}) {
    root_ = fs::temp_directory_path() /
            ("e2e-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    std::vector<std::string> argv = {Bin("make-machine"), root_.string()};
    if (samples) argv.push_back("--samples");
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_EQ(RunProgram(argv, {}, (fs::temp_directory_path() / "make-machine.out").string()), 0)
        << ReadFile(fs::temp_directory_path() / "make-machine.out");
    install_ = root_ / "drive_c" / "Program Files" / "Vantix";
  }
  // A program that a plug-in starts without waiting may still be writing in the machine when the
  // tool has ended, so the removal is tried again for a while before the machine is left behind.
  void TearDown() override {
    if (root_.empty() || HasFailure()) return;
    std::error_code ec;
    for (int attempt = 0; attempt < 50; ++attempt) {
      fs::remove_all(root_, ec);
      if (!ec) return;
      ::usleep(100'000);
    }
    ADD_FAILURE() << "the machine " << root_ << " could not be removed: " << ec.message();
  }

  static std::string Bin(const std::string& program) { return std::string(ZEL_BIN_DIR) + "/" + program; }

  // Runs zelinplg with `args` in the machine, answering dialogs from `responses` (the lines of
  // a response file). Its standard output and error are kept in Output().
  int RunTool(const std::vector<std::string>& args, const std::string& responses = {}) {
    return WaitProgram(StartTool(args, responses, false));
  }
  // Starts zelinplg as RunTool does without waiting for it; with `ownGroup` in a process group of
  // its own, which kill(-pid, ...) ends with every program it started.
  pid_t StartTool(const std::vector<std::string>& args, const std::string& responses, bool ownGroup) {
    const fs::path responseFile = root_ / "responses.txt";
    WriteFile(responseFile, responses);
    std::vector<std::string> argv = {Bin("zelinplg")};
    argv.insert(argv.end(), args.begin(), args.end());
    return StartProgram(argv,
                        {"ZELINPLG_ROOT=" + root_.string(), "ZELINPLG_RESPONSES=" + responseFile.string(),
                         "ZELINPLG_TRANSCRIPT=" + (root_ / "transcript.txt").string()},
                        (root_ / "output.txt").string(), ownGroup);
  }
  // Runs a tool of the build (reg, regedit) in the machine.
  int RunBin(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {Bin(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {"ZELINPLG_ROOT=" + root_.string()}, (root_ / "output.txt").string());
  }
  // The machine's registry, as the reg tool of the build answers.
  bool HasKey(const std::string& key) { return RunBin("reg", {"query", key}) == 0; }
  bool HasValue(const std::string& key, const std::string& value) {
    return RunBin("reg", {"query", key, "/v", value}) == 0;
  }
  // The data of a DWORD value as reg prints it ("0x1"), or "(none)".
  std::string Dword(const std::string& key, const std::string& value) {
    if (RunBin("reg", {"query", key, "/v", value}) != 0) return "(none)";
    const std::string out = Output();
    const std::size_t at = out.find("0x");
    return at == std::string::npos ? out : out.substr(at, out.find_first_of("\r\n", at) - at);
  }

  // The transcript's record `head` (its line and its indented fields) the `n`th time it appears;
  // empty when it does not.
  std::string Record(const std::string& head, int n = 0) const {
    std::istringstream in(Transcript());
    std::string block;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      if (inside) {
        if (line.rfind("  ", 0) == 0) {
          block += line + "\n";
          continue;
        }
        return block;
      }
      if (line == head && n-- == 0) {
        inside = true;
        block = line + "\n";
      }
    }
    return block;
  }
  // The lines of the transcript that start with `head`.
  std::vector<std::string> Records(const std::string& head) const {
    std::vector<std::string> out;
    std::istringstream in(Transcript());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
  }

  std::string Log() const { return ReadFile(install_ / "instlog.txt"); }
  std::string Transcript() const { return ReadFile(root_ / "transcript.txt"); }
  std::string Output() const { return ReadFile(root_ / "output.txt"); }

  fs::path root_;
  fs::path install_;
};

// The lines of an install log without their time stamps ("MM/DD/YYYY, hh:mm:ss ", 21 characters).
inline std::vector<std::string> LogMessages(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    lines.push_back(line.size() >= 21 ? line.substr(21) : line);
    start = end + 2;
  }
  return lines;
}

// The run's log messages after the rebuilt command line (where the run's work starts), without
// time stamp and component.
inline std::vector<std::string> MessagesAfterCommandLine(const std::string& log) {
  std::vector<std::string> out;
  bool started = false;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find("ZELINPLG: ");
    const std::string message = at == std::string::npos ? line : line.substr(at + 10);
    if (started) out.push_back(message);
    if (message.rfind("ZELINPLG.EXE  /CALLER=", 0) == 0) started = true;
  }
  return out;
}

} // namespace e2e
