#include "platform/Platform.h"

#include "platform/posix/PosixPlatform.h"

namespace zel::platform {
namespace {

Platform*& Current() {
  static Platform* current = nullptr;
  return current;
}

} // namespace

Platform& Sys() {
  Platform*& current = Current();
  if (!current) {
    // Lives until the process ends; destroyed never, so that calls from static destructors work.
    static auto* standard = new posix::PosixPlatform(posix::PosixPlatform::DefaultMachineRoot());
    current = standard;
  }
  return *current;
}

PlatformOverride::PlatformOverride(Platform& replacement) : previous_(&Sys()) {
  Current() = &replacement;
}

PlatformOverride::~PlatformOverride() { Current() = previous_; }

} // namespace zel::platform
