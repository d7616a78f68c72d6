#pragma once
// The children a PosixPlatform has started, behind Windows-style process handles.
//
// A handle stays valid until it is closed, also after the child has ended (its exit code is kept).
// Every child is reaped: by a wait or an exit-code query that sees it end, and otherwise, when its
// handle is closed (or the table destroyed) while it still runs, by a detached thread that waits
// for it, so no zombie is left behind.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/Platform.h"

namespace zel::platform::posix {

class ProcessTable {
public:
  ProcessTable() = default;
  ~ProcessTable();
  ProcessTable(const ProcessTable&) = delete;
  ProcessTable& operator=(const ProcessTable&) = delete;

  // Takes over a started child.
  ProcessHandle Add(pid_t pid);
  // WaitForSingleObject: kWaitObject0 once the child has ended, kWaitTimeout after `milliseconds`
  // (kInfinite: no limit), kWaitFailed for an unknown handle.
  std::uint32_t Wait(ProcessHandle process, std::uint32_t milliseconds);
  // GetExitCodeProcess: 259 while the child runs; 6 for an unknown handle. A child ended by a
  // signal reports 128 + the signal number.
  [[nodiscard]] ErrorCode ExitCode(ProcessHandle process, std::uint32_t& exitCode);
  // TerminateProcess: SIGKILL to a child that still runs, whose exit code then is `exitCode`; a
  // child that has ended already is left as it is. 6 for an unknown handle.
  [[nodiscard]] ErrorCode Terminate(ProcessHandle process, std::uint32_t exitCode);
  // CloseHandle; unknown handles are ignored.
  void Close(ProcessHandle process);
  // The host process id behind a handle, -1 for an unknown one.
  pid_t Pid(ProcessHandle process) const;

private:
  struct Child {
    pid_t pid = -1;
    bool ended = false;
    std::uint32_t exitCode = 0;
    bool terminated = false; // killed by Terminate: its code is exitCode, not the signal's
  };
  // Reaps the child if it has ended (blocking when `block`); true when it has.
  static bool Reap(Child& child, bool block);
  static void ReapInBackground(pid_t pid);

  mutable std::mutex mutex_;
  std::map<ProcessHandle, Child> children_;
  ProcessHandle next_ = 0x104;
};

} // namespace zel::platform::posix
