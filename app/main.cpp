// zelinplg: installs, removes, upgrades, repairs and reports the console's plug-ins.
#include "app/CZelinplgApp.h"
#include "framework/Framework.h"
#include "platform/posix/PosixPlatform.h"

int main(int argc, char** argv) {
  zel::platform::posix::PosixPlatform::SetProcessArguments(argc, argv);
  CZelinplgApp app;
  return zel::fw::Run(app, argc, argv);
}
