#pragma once
// Counts of the platform's costly calls, for the benchmarks: with ZELINPLG_COUNTERS naming a file,
// each process appends one line of its counts to it when it exits. Without it nothing is written
// and counting costs one relaxed increment.
#include <cstdint>

namespace zel::platform::posix {

enum class CallCounter {
  kRegistryCommit,          // a registry write transaction committed (a call's own or the caller's)
  kRegistryReadTransaction, // a registry read call's own read transaction
  kCount
};

void Count(CallCounter counter);
// The counts since the process started (tests read them to see what a call cost).
std::uint64_t Counted(CallCounter counter);

} // namespace zel::platform::posix
