// The operations start-up reaches in this build. Uninstalling, removing and repairing plug-ins
// arrive with the plug-in record and uninstall; until then a run that asks for them says so in the
// log instead of pretending to have done the work.
#include "app/StartupOperations.h"
#include "operations/CzelPluginInstallWizard.h"
#include "support/Clogger.h"
#include "wizard/CzelPluginStatus.h"

namespace {

class Operations : public StartupOperations, private Clogger {
public:
  void UninstallPlugin(const std::wstring& name) override {
    Log(L"Uninstalling plug-in %s is not available in this version of the tool", name);
  }
  void RemoveAllPlugins() override {
    Log(L"Removing all plug-ins is not available in this version of the tool");
  }
  void RepairPlugins() override {
    Log(L"Repairing plug-ins is not available in this version of the tool");
  }
  void RunWizard(WizardMode mode, bool showModal) override {
    CzelPluginInstallWizard wizard(mode, nullptr, CzelPluginStatus::Create);
    if (showModal) wizard.DoModal();
  }
};

} // namespace

StartupOperations& DefaultStartupOperations() {
  static Operations operations;
  return operations;
}
