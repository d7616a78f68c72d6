// The operations start-up reaches in this build.
#include "app/StartupOperations.h"
#include "operations/CzelPluginInstallWizard.h"
#include "operations/RemoveRepair.h"
#include "operations/RunOutcomes.h"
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
    zel::operations::RunOutcomes& outcomes = zel::operations::TheRunOutcomes();
    const std::size_t first = outcomes.Count();
    // An install or removal that stopped half way is finished too.
    if (plugin.IsInstalled() || plugin.IsUnfinished()) {
      if (!plugin.Uninstall()) Log(L"Unable to uninstall plugin %s", name);
      outcomes.Add(name, plugin.GetOutcome());
    } else {
      outcomes.Add(name, zel::plugin::Action::kUninstall, zel::plugin::Ending::kAlreadySo);
    }
    outcomes.WriteClosingLines(*this, first);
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
