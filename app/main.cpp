// zelinplg: installs, removes, upgrades, repairs and reports the console's plug-ins.
#include <string>

#include "app/CZelinplgApp.h"
#include "framework/Framework.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  zel::platform::SetProcessArguments(argc, argv);
  // Before anything of a machine is read or made: a machine that cannot be used is no run's.
  if (const std::wstring problem = zel::platform::MachineProblem(); !problem.empty()) {
    zel::fw::ReportError(problem);
    return CZelinplgApp::kExitNotStarted;
  }
  CZelinplgApp app;
  return zel::fw::Run(app, argc, argv);
}
