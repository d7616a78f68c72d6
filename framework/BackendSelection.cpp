#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "framework/Backend.h"
#include "platform/Text.h"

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
    // What the environment names is outside input: a back end it cannot make is no reason for the
    // process to abort, and the run goes on as one that can show no window.
    try {
      Active() = Make(ActiveKind());
    } catch (const std::exception& e) {
      ReportError(L"the windows of this run cannot be shown or answered (" + text::FromUtf8(e.what()) +
                  L"); every dialog gets its default answer");
      ActiveKind() = Backend::kNone;
      Active() = MakeNoBackend();
    }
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
