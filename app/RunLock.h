#pragma once
// One run at a time: the machine-wide lock a run holds from start-up to its end, so that two runs
// never work on the same plug-ins, catalogue and log at once. The system lets go of it when the
// process ends however it ends, so a run that crashed keeps no later run waiting.
#include <cstdint>

#include "platform/Platform.h"
#include "support/Clogger.h"

class RunLock : private Clogger {
public:
  // The lock's name (a mutex "Global\ZelinplgInstallRun" on Windows).
  static constexpr const wchar_t* kName = L"ZelinplgInstallRun";
  // How long a run waits for another one when the setting OtherRunWaitSeconds is not set.
  static constexpr std::uint32_t kDefaultWaitSeconds = 300;

  enum class Outcome {
    kHeld,   // this run holds the lock
    kBusy,   // another run kept it for all of the wait (logged)
    kFailed, // the lock could not be taken (logged with the error)
  };

  RunLock() = default;
  ~RunLock() { Release(); }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock. While another run holds it, logs once that this run waits and waits up to the
  // setting's time; logs that it gave up when the other run is still there then.
  Outcome Take();
  void Release();

private:
  zel::platform::MachineLock m_lock = 0;
};
