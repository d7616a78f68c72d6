/*
 * Builds the POSIX platform around one machine root, from which the registry file and the network
 * and lock files are taken. It also chooses a default root from the environment, keeps one
 * process-wide platform on it, and reports a relative root as a problem.
 */
#include "platform/posix/PosixPlatform.h"

#include <cstdlib>

#include "platform/Text.h"
#include "platform/posix/LibraryTable.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/ProcessTable.h"
#include "platform/posix/ProfileCache.h"
#include "platform/posix/RegistryStore.h"

namespace zel::platform::posix {

// registry_ takes its path from root_->HostRoot(), so root_ must already be built when it is made.
PosixPlatform::PosixPlatform(const std::string& hostRoot)
    : root_(std::make_unique<MachineRoot>(hostRoot)), profiles_(std::make_unique<ProfileCache>(*this)),
      registry_(std::make_unique<RegistryStore>(root_->HostRoot() + "/registry.db")),
      processes_(std::make_unique<ProcessTable>()), libraries_(std::make_unique<LibraryTable>()) {}

PosixPlatform::~PosixPlatform() = default;

// A non-empty ZELINPLG_ROOT wins; otherwise HOME=/home/u gives /home/u/.zelinplg, and
// /tmp/.zelinplg is used when HOME is unset or empty.
std::string PosixPlatform::DefaultMachineRoot() {
  if (const char* r = std::getenv("ZELINPLG_ROOT"); r && *r) return r;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.zelinplg";
}

} // namespace zel::platform::posix

namespace zel::platform {

Platform& DefaultPlatform() {
  // Built on the first call and never deleted, so it stays alive until the process ends.
  static auto* standard = new posix::PosixPlatform(posix::PosixPlatform::DefaultMachineRoot());
  return *standard;
}

// An empty result means no problem. An unset, empty or absolute root passes, while
// ZELINPLG_ROOT=abc gets the message.
std::wstring MachineProblem() {
  const char* root = std::getenv("ZELINPLG_ROOT");
  if (!root || !*root || root[0] == '/') return {};
  return L"ZELINPLG_ROOT=" + text::FromUtf8(root) +
         L" is not an absolute path: name the machine root by its full path; nothing was done";
}

void SetProcessArguments(int argc, char** argv) { posix::PosixPlatform::SetProcessArguments(argc, argv); }

} // namespace zel::platform
