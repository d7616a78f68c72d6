#include "operations/RunDriver.h"

#include <memory>

#include "framework/Framework.h"
#include "operations/RunContext.h"
#include "operations/SilentInstall.h"
#include "operations/Upgrades.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"
#include "support/StringIds.h"

namespace zel::operations {

namespace {

// Stands in for the progress window when the caller asked for none.
class NoProgress : public ScanProgress {
public:
  void SetRange(int, int) override {}
  void SetStep(int) override {}
  void StepIt() override {}
};

} // namespace

RunPlan RunDriver::Run(WizardMode mode, const ScanProgressFactory& progress) {
  RunPlan plan;
  switch (mode) {
  case MODE_DEPENDENCIES: plan.pages.push_back(WizardPage::kDependencies); break;
  case MODE_SILENT: RunSilent(); break;
  case MODE_UPGRADE_SETUP: RunUpgrades(); break;
  case MODE_UPGRADE_CONSOLE:
    RunUpgrades();
    plan.pages.push_back(WizardPage::kCompletion);
    break;
  default: // MODE_INSTALL, MODE_INSTALL_SHARE
    RunInstall(mode, progress, plan);
    break;
  }
  return plan;
}

void RunDriver::RunInstall(WizardMode mode, const ScanProgressFactory& progress, RunPlan& plan) {
  // Open for the whole scan and screening; closed when the run leaves this function.
  std::unique_ptr<ScanProgress> window = progress ? progress() : nullptr;
  if (!window) window = std::make_unique<NoProgress>();
  if (m_scan()) {
    plan.blocked = ScreenPlugins(*window);
    if (plan.blocked > 0) plan.pages.push_back(WizardPage::kDependencies);
    if (plan.blocked >= m_run.GetPluginCount()) {
      Log(L"All the plug-ins have a dependency preventing to install them");
    } else {
      plan.pages.push_back(WizardPage::kSelection);
      plan.pages.push_back(WizardPage::kCompletion);
    }
    return;
  }
  if (mode == MODE_INSTALL_SHARE) {
    // The sheet has no window yet, so the box has no owner.
    zel::fw::MessageBox(zel::fw::kDesktop, zel::fw::resources::LoadString(IDS_NO_PLUGINS_ON_HOST),
                        m_run.GetTitle(), zel::fw::Buttons::kOk);
  }
  Log(L"No plugins found in SRCDIR: %s", g_strSrcDir);
}

int RunDriver::ScreenPlugins(ScanProgress& progress) {
  const int count = m_run.GetPluginCount();
  progress.SetRange(0, count);
  progress.SetStep(1);
  int blocked = 0;
  for (int i = 0; i < count; ++i) {
    progress.StepIt();
    zelPlugin* plugin = m_run.GetPlugin(i);
    plugin->ReadSetupIni();
    if (plugin->IsBlocked()) ++blocked;
  }
  return blocked;
}

void RunDriver::RunSilent() {
  // Start-up has already refused a run without a list.
  if (g_strSilentIni.empty()) return;
  if (!SilentInstaller(m_run).Run()) {
    Log(L"No plugins found on %s to install/uninstall", g_strSilentIni);
    return;
  }
  m_run.WriteClosingLines();
}

void RunDriver::RunUpgrades() {
  Upgrades upgrades(m_run);
  upgrades.MajorUpgrade();
  upgrades.MinorUpgrade();
  m_run.WriteClosingLines();
}

} // namespace zel::operations
