#pragma once
// Machines for the fault sweeps: a prepared machine root (made once by make-machine with the
// samples, and once more with samples installed) is copied for every run, so each injected fault
// starts from the same machine. A Session is one run's machine: the copy, ZELINPLG_ROOT and the
// headless framework pointed at it, the globals start-up would set, and the client's resource
// library loaded.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/Backend.h"
#include "framework/Framework.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "plugin/Catalogue.h"
#include "support/CinReg.h"
#include "support/Globals.h"
#include "tests/common/MachineRootFixture.h"

extern char** environ;

namespace faults_test {

namespace fs = std::filesystem;
namespace pf = zel::platform;

inline const std::wstring kInstallPath = L"C:\\Program Files\\Vantix";
inline const std::wstring kProdData = L"D:\\VUDEDUR\\ProdData\\TarnPlugin";
inline const std::wstring kUserData = L"D:\\VUDEDUR\\UserData\\TarnPlugin";

// Runs build/bin/make-machine ROOT --samples; true when it succeeded.
inline bool MakeSampleMachine(const fs::path& root) {
  const std::string program = std::string(ZEL_BIN_DIR) + "/make-machine";
  const std::string output = root.string() + ".out";
  std::vector<std::string> argv = {program, root.string(), "--samples"};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run's machine: a copy of `prepared` in a directory of its own, removed at the end.
class Session {
public:
  explicit Session(const fs::path& prepared) : dir_("zel-sweep"), copied_(Copy(prepared, root_)) {
    SetEnv("ZELINPLG_RESPONSES", (root_ / "responses.txt").string());
    SetEnv("ZELINPLG_TRANSCRIPT", (root_ / "transcript.txt").string());
    std::ofstream(root_ / "responses.txt") << "";
    zel::fw::detail::ResetBackendForTesting();
    zel::test::ResetGlobals();
    zel::plugin::Catalogue::OfRun().Forget(); // a run of its own
    g_strInstallPath = kInstallPath;
    g_strLogFile = kInstallPath + L"\\instlog.txt";
    resources_ = zel::fw::resources::LoadLibrary(kInstallPath + L"\\MRI2924\\ZELINRES.DLL");
    if (resources_) zel::fw::resources::SetCurrent(resources_);
  }
  ~Session() {
    if (resources_) zel::fw::resources::FreeLibrary(resources_);
    zel::fw::resources::SetCurrent(0);
    zel::fw::detail::ResetBackendForTesting();
    zel::test::ResetGlobals();
    zel::plugin::Catalogue::OfRun().Forget();
    for (const auto& [name, old] : saved_) {
      if (old.set)
        ::setenv(name.c_str(), old.value.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ready() const { return copied_ && resources_ != 0; }
  const fs::path& Root() const { return root_; }
  pf::posix::PosixPlatform& Posix() { return posix_; }

  // Host path of a Windows path of this machine ("C:\x", "D:\x").
  fs::path Host(const std::wstring& windowsPath) const {
    fs::path p = root_ / ("drive_" + std::string(1, static_cast<char>(std::tolower(windowsPath[0]))));
    const std::wstring rest = windowsPath.size() > 3 ? windowsPath.substr(3) : L"";
    std::size_t start = 0;
    while (start < rest.size()) {
      std::size_t end = rest.find(L'\\', start);
      if (end == std::wstring::npos) end = rest.size();
      p /= zel::text::ToUtf8(rest.substr(start, end - start));
      start = end + 1;
    }
    return p;
  }
  bool Exists(const std::wstring& windowsPath) {
    std::uint32_t attributes = 0;
    return posix_.getFileAttributes(windowsPath, attributes) == 0;
  }
  // The install log's messages without their time stamps.
  std::vector<std::string> LogMessages() const {
    std::ifstream in(Host(kInstallPath + L"\\instlog.txt"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      lines.push_back(line.size() > 21 ? line.substr(21) : line);
      start = end + 2;
    }
    return lines;
  }

private:
  static bool Copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return !ec;
  }
  struct Saved {
    bool set = false;
    std::string value;
  };
  void SetEnv(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? Saved{true, old} : Saved{};
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  zel::test::TempDir dir_;
  fs::path root_{fs::path(dir_.Path()) / "root"};
  bool copied_;
  std::map<std::string, Saved> saved_;
  zel::test::RootVariable variable_{root_.string()};
  pf::posix::PosixPlatform posix_{root_.string()};
  pf::PlatformOverride override_{posix_};
  std::uintptr_t resources_ = 0;
};

} // namespace faults_test
