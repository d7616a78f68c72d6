#include <cstdlib>
#include <memory>
#include <string>

#include "framework/Backend.h"

namespace zel::fw::detail {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::unique_ptr<BackendImpl>& Active() {
  static std::unique_ptr<BackendImpl> active;
  return active;
}

Backend& ActiveKind() {
  static Backend kind = Backend::kNone;
  return kind;
}

std::unique_ptr<BackendImpl> Make(Backend kind) {
  switch (kind) {
  case Backend::kHeadless: {
    const std::string responses = Environment("ZELINPLG_RESPONSES");
    std::string transcript = Environment("ZELINPLG_TRANSCRIPT");
    if (transcript.empty()) transcript = responses + ".transcript";
    return MakeHeadlessBackend(responses, transcript);
  }
  case Backend::kWindow: return MakeWindowBackend();
  case Backend::kNone: break;
  }
  return MakeNoBackend();
}

} // namespace

Backend ChooseBackend() {
  if (!Environment("ZELINPLG_RESPONSES").empty()) return Backend::kHeadless;
  return WindowSystemAvailable() ? Backend::kWindow : Backend::kNone;
}

BackendImpl& ActiveBackend() {
  if (!Active()) {
    ActiveKind() = ChooseBackend();
    Active() = Make(ActiveKind());
  }
  return *Active();
}

BackendImpl* ExistingBackend() { return Active().get(); }

void ResetBackendForTesting() { Active().reset(); }

} // namespace zel::fw::detail

namespace zel::fw {

Backend CurrentBackend() {
  return detail::ExistingBackend() ? detail::ActiveKind() : detail::ChooseBackend();
}

} // namespace zel::fw
