#include "platform/posix/CallCounters.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zel::platform::posix {
namespace {

constexpr std::array<const char*, static_cast<std::size_t>(CallCounter::kCount)> kNames = {
    "registry_commits", "registry_read_transactions"};

struct Counters {
  std::array<std::atomic<std::uint64_t>, kNames.size()> counts{};

  // One write of one line with O_APPEND, so that the lines of processes that end together (the
  // tool and the REGEDIT it runs) do not mix.
  ~Counters() {
    const char* file = std::getenv("ZELINPLG_COUNTERS");
    if (!file || !*file) return;
    char line[256];
    int used = std::snprintf(line, sizeof line, "pid=%ld", static_cast<long>(::getpid()));
    for (std::size_t i = 0; i < kNames.size() && used > 0 && used < static_cast<int>(sizeof line); ++i)
      used += std::snprintf(line + used, sizeof line - used, " %s=%llu", kNames[i],
                            static_cast<unsigned long long>(counts[i].load(std::memory_order_relaxed)));
    if (used <= 0 || used >= static_cast<int>(sizeof line) - 1) return;
    line[used++] = '\n';
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, line, static_cast<std::size_t>(used));
    ::close(fd);
  }
};

Counters& All() {
  static Counters counters;
  return counters;
}

} // namespace

void Count(CallCounter counter) {
  All().counts[static_cast<std::size_t>(counter)].fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Counted(CallCounter counter) {
  return All().counts[static_cast<std::size_t>(counter)].load(std::memory_order_relaxed);
}

} // namespace zel::platform::posix
