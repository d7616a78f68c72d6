#pragma once
// The tool's own settings: DWORD values of HKLM\<CinReg::kInstallerKey> that an administrator sets
// and the tool reads and never creates (docs/administrators.txt lists them with their defaults).
#include <cstdint>
#include <optional>

namespace zel::support {

// Seconds a run waits while another installation runs, before it gives up (RunLock).
inline constexpr wchar_t kOtherRunWaitSetting[] = L"OtherRunWaitSeconds";
// Seconds a waited-for program of an unattended run may take before it is ended (none: no limit).
inline constexpr wchar_t kProgramTimeLimitSetting[] = L"ProgramTimeLimitSeconds";

// 1: the exit code of a run that happened says how its plug-ins ended (4: one failed or was done
// in part, 5: the user cancelled); otherwise such a run ends with 0, as the client's setup expects.
inline constexpr wchar_t kFailureExitCodesSetting[] = L"ExitCodeReportsFailures";

// The DWORD `name`, or nullopt when it is not set. A value of another type is logged (through the
// registry key's trace) and counts as not set.
std::optional<std::uint32_t> ReadSetting(const wchar_t* name);

// `seconds` as a wait in milliseconds for the platform's calls, below kInfinite however large.
std::uint32_t SecondsToWait(std::uint32_t seconds);

} // namespace zel::support
