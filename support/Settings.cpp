#include "support/Settings.h"

#include "platform/Platform.h"
#include "support/CinReg.h"

namespace zel::support {

namespace pf = zel::platform;

std::optional<std::uint32_t> ReadSetting(const wchar_t* name) {
  CinReg settings(CinReg::kInstallerKey, pf::kKeyRead, pf::kHkeyLocalMachine);
  if (settings.GetStatus() != pf::err::kSuccess) return std::nullopt;
  std::uint32_t value = 0;
  if (settings.ReadDword(name, value) != pf::err::kSuccess) return std::nullopt;
  return value;
}

std::uint32_t SecondsToWait(std::uint32_t seconds) {
  constexpr std::uint32_t kLongest = (pf::kInfinite - 1) / 1000;
  return (seconds < kLongest ? seconds : kLongest) * 1000;
}

} // namespace zel::support
