// The operations start-up reaches in this build. Removing and repairing every plug-in arrive with
// the operations that drive them; until then a run that asks for them says so in the log instead
// of pretending to have done the work.
#include "app/StartupOperations.h"
#include "operations/CzelPluginInstallWizard.h"
#include "plugin/zelPlugin.h"
#include "support/Clogger.h"
#include "wizard/CzelPluginStatus.h"
#include "wizard/CzelPluginStatusInstall.h"

namespace {

class Operations : public StartupOperations, private Clogger {
public:
  void UninstallPlugin(const std::wstring& name) override {
    // Nothing of the source is needed: the record and the list the install kept say what to remove.
    zelPlugin plugin(name, L"uninstall");
    if (plugin.IsInstalled()) plugin.Uninstall();
  }
  void RemoveAllPlugins() override {
    Log(L"Removing all plug-ins is not available in this version of the tool");
  }
  void RepairPlugins() override {
    Log(L"Repairing plug-ins is not available in this version of the tool");
  }
  void RunWizard(WizardMode mode, bool showModal) override {
    CzelPluginInstallWizard wizard(mode, nullptr, CzelPluginStatus::Create, CzelPluginStatusInstall::Create);
    if (showModal) wizard.DoModal();
  }
};

} // namespace

StartupOperations& DefaultStartupOperations() {
  static Operations operations;
  return operations;
}
