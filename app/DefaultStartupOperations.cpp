// The operations start-up reaches in this build.
#include "app/StartupOperations.h"
#include "operations/CzelPluginInstallWizard.h"
#include "operations/RemoveRepair.h"
#include "plugin/zelPlugin.h"
#include "support/Clogger.h"
#include "wizard/CzelPluginInstallSheet.h"
#include "wizard/CzelPluginStatus.h"
#include "wizard/CzelPluginStatusInstall.h"

namespace {

class Operations : public StartupOperations, private Clogger {
public:
  void UninstallPlugin(const std::wstring& name) override {
    // Nothing of the source is needed: the record and the list the install kept say what to remove.
    zelPlugin plugin(name, L"uninstall");
    // An install or removal that stopped half way is finished too.
    if (plugin.IsInstalled() || plugin.IsUnfinished()) plugin.Uninstall();
  }
  void RemoveAllPlugins() override { zel::operations::RemoveAllPlugins(*this); }
  void RepairPlugins() override { zel::operations::RepairPlugins(*this); }
  void RunWizard(WizardMode mode, bool showModal) override {
    CzelPluginInstallWizard wizard(mode, nullptr, CzelPluginStatus::Create, CzelPluginStatusInstall::Create);
    if (showModal) ShowWizard(wizard);
  }
};

} // namespace

StartupOperations& DefaultStartupOperations() {
  static Operations operations;
  return operations;
}
