#include "framework/Backend.h"
#include "framework/Help.h"

namespace zel::fw {
namespace {

Application*& Running() {
  static Application* running = nullptr;
  return running;
}

} // namespace

Application* GetApplication() { return Running(); }

int Run(Application& app, int argc, char** argv) {
  if (argc > 0 && argv && argv[0]) detail::SetProgramName(argv[0]);
  // A headless run starts its transcript at once, so that a run that shows nothing still leaves a
  // record of its start and end. A display is only opened when a window needs it.
  if (CurrentBackend() == Backend::kHeadless) detail::ActiveBackend().ApplicationStarted();
  Running() = &app;
  const bool initResult = app.InitInstance();
  const int exitCode = app.ExitInstance();
  Running() = nullptr;
  if (detail::BackendImpl* backend = detail::ExistingBackend()) {
    backend->ApplicationEnded(initResult, exitCode);
  }
  return exitCode;
}

} // namespace zel::fw
