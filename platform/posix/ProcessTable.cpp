#include "platform/posix/ProcessTable.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace zel::platform::posix {
namespace {

constexpr std::uint32_t kStillActive = 259;

std::uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return 1;
}

// Whether the child has ended, waiting for it when `block`, without reaping it. An error (ECHILD:
// reaped elsewhere) counts as ended.
bool HasEnded(pid_t pid, bool block) {
  siginfo_t info{};
  int r;
  do {
    info.si_pid = 0;
    r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
  } while (r < 0 && errno == EINTR);
  return r < 0 || info.si_pid != 0;
}

// True once the child has ended, false when `milliseconds` (kInfinite: no limit) ran out first.
bool WaitForEnd(pid_t pid, std::uint32_t milliseconds) {
  if (milliseconds == kInfinite) return HasEnded(pid, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  auto pause = std::chrono::microseconds(200);
  while (!HasEnded(pid, false)) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  return true;
}

} // namespace

ProcessTable::~ProcessTable() {
  for (auto& [handle, child] : children_)
    if (!Reap(child, false)) ReapInBackground(child.pid);
}

bool ProcessTable::Reap(Child& child, bool block) {
  if (child.ended) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child.pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  child.ended = true;
  if (child.terminated) return true; // the code Terminate gave
  // ECHILD: someone else reaped it; its code is lost, so report a failure code.
  child.exitCode = r == child.pid ? ExitCodeOf(status) : 1;
  return true;
}

void ProcessTable::ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
}

ProcessHandle ProcessTable::Add(pid_t pid) {
  std::lock_guard lock(mutex_);
  ProcessHandle handle = next_;
  next_ += 4;
  children_[handle] = Child{pid, false, 0};
  return handle;
}

std::uint32_t ProcessTable::Wait(ProcessHandle process, std::uint32_t milliseconds) {
  pid_t pid = -1;
  {
    std::lock_guard lock(mutex_);
    auto it = children_.find(process);
    if (it == children_.end()) return kWaitFailed;
    if (it->second.ended) return kWaitObject0;
    pid = it->second.pid;
  }
  // The table stays free while the child runs; the end is only observed here, so that the child
  // is reaped, and its code kept, under the lock.
  if (!WaitForEnd(pid, milliseconds)) return kWaitTimeout;
  std::lock_guard lock(mutex_);
  auto it = children_.find(process);
  if (it == children_.end()) return kWaitFailed; // closed while it was waited on
  Reap(it->second, false);
  return kWaitObject0;
}

ErrorCode ProcessTable::ExitCode(ProcessHandle process, std::uint32_t& exitCode) {
  std::lock_guard lock(mutex_);
  auto it = children_.find(process);
  if (it == children_.end()) return err::kInvalidHandle;
  exitCode = Reap(it->second, false) ? it->second.exitCode : kStillActive;
  return err::kSuccess;
}

ErrorCode ProcessTable::Terminate(ProcessHandle process, std::uint32_t exitCode) {
  std::lock_guard lock(mutex_);
  auto it = children_.find(process);
  if (it == children_.end()) return err::kInvalidHandle;
  Child& child = it->second;
  if (child.ended || HasEnded(child.pid, false)) return err::kSuccess;
  if (::kill(child.pid, SIGKILL) != 0) return err::kAccessDenied;
  child.terminated = true;
  child.exitCode = exitCode;
  return err::kSuccess;
}

void ProcessTable::Close(ProcessHandle process) {
  std::lock_guard lock(mutex_);
  auto it = children_.find(process);
  if (it == children_.end()) return;
  if (!Reap(it->second, false)) ReapInBackground(it->second.pid);
  children_.erase(it);
}

pid_t ProcessTable::Pid(ProcessHandle process) const {
  std::lock_guard lock(mutex_);
  auto it = children_.find(process);
  return it == children_.end() ? -1 : it->second.pid;
}

} // namespace zel::platform::posix
