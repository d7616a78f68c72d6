#include "app/RunLock.h"

#include "support/Settings.h"

namespace pf = zel::platform;

RunLock::Outcome RunLock::Take() {
  pf::ErrorCode rc = pf::Sys().acquireMachineLock(kName, 0, m_lock);
  if (rc == pf::err::kWaitTimeout) {
    const std::uint32_t seconds =
        zel::support::ReadSetting(zel::support::kOtherRunWaitSetting).value_or(kDefaultWaitSeconds);
    // The one line this run writes while the other one's lines go on.
    Log(L"Another installation is running on this PC; waiting up to %u seconds for it to end", seconds);
    rc = pf::Sys().acquireMachineLock(kName, zel::support::SecondsToWait(seconds), m_lock);
    if (rc == pf::err::kWaitTimeout) {
      Log(L"Another installation was still running after %u seconds; this run ends without changing anything",
          seconds);
      return Outcome::kBusy;
    }
  }
  if (rc != pf::err::kSuccess) {
    Log(L"The lock that keeps installations apart cannot be taken, rc= %d; this run ends without changing "
        L"anything",
        rc);
    return Outcome::kFailed;
  }
  return Outcome::kHeld;
}

void RunLock::Release() {
  pf::Sys().releaseMachineLock(m_lock);
  m_lock = 0;
}
