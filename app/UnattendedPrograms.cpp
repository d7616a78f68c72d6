#include "app/UnattendedPrograms.h"

#include "platform/Platform.h"
#include "support/Globals.h"
#include "support/Settings.h"

UnattendedPrograms::UnattendedPrograms() {
  const std::uint32_t seconds = zel::support::ReadSetting(zel::support::kProgramTimeLimitSetting).value_or(0);
  g_dwProgramTimeLimit = seconds == 0 ? zel::platform::kInfinite : zel::support::SecondsToWait(seconds);
}

UnattendedPrograms::~UnattendedPrograms() { g_dwProgramTimeLimit = zel::platform::kInfinite; }
