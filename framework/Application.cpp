#include <exception>

#include "framework/Backend.h"
#include "framework/Help.h"
#include "platform/Text.h"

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
  bool initResult = false;
  int exitCode = kExitUnexpectedError;
  // No exception ends the process unannounced: it is said on standard error, and the process ends
  // with an exit code of its own.
  try {
    initResult = app.InitInstance();
    exitCode = app.ExitInstance();
  } catch (const std::exception& e) {
    detail::ReportError(L"the run ended on an unexpected error: " + text::FromUtf8(e.what()));
  }
  Running() = nullptr;
  if (detail::BackendImpl* backend = detail::ExistingBackend()) {
    backend->ApplicationEnded(initResult, exitCode);
  }
  return exitCode;
}

} // namespace zel::fw
