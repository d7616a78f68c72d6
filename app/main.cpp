// zelinplg: installs, removes, upgrades, repairs and reports the console's plug-ins.
#include "app/CZelinplgApp.h"
#include "framework/Framework.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  zel::platform::SetProcessArguments(argc, argv);
  CZelinplgApp app;
  return zel::fw::Run(app, argc, argv);
}
