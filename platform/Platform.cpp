#include "platform/Platform.h"

namespace zel::platform {
namespace {

Platform*& Current() {
  static Platform* current = nullptr;
  return current;
}

} // namespace

Platform& Sys() {
  Platform*& current = Current();
  if (!current) current = &DefaultPlatform();
  return *current;
}

// Saves the current instance without making one: a test that overrides the platform must not
// create the default machine root in the user's home.
PlatformOverride::PlatformOverride(Platform& replacement) : previous_(Current()) { Current() = &replacement; }

PlatformOverride::~PlatformOverride() { Current() = previous_; }

} // namespace zel::platform
