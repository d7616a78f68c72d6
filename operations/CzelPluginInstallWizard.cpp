// The operation driver: the work each wizard mode performs while the wizard is constructed, and
// the pages it leaves for the modal display.
#include "operations/CzelPluginInstallWizard.h"

#include <algorithm>

#include "framework/Framework.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"
#include "support/StringIds.h"

namespace {

// Stands in for the progress window when the caller asked for none.
class NoProgress : public ScanProgress {
public:
  void SetRange(int, int) override {}
  void SetStep(int) override {}
  void StepIt() override {}
};

// Stands in for the install progress window when the caller asked for none.
class NoInstallProgress : public InstallProgress {
public:
  void SetRange(int, int) override {}
  void SetStep(int) override {}
  void StepIt() override {}
  void SetText(const std::wstring&) override {}
  zel::fw::Window* AsOwner() override { return nullptr; }
};

} // namespace

CzelPluginInstallWizard::CzelPluginInstallWizard(WizardMode mode, zel::fw::Window* parent,
                                                 const ScanProgressFactory& progress,
                                                 const InstallProgressFactory& installProgress)
    : m_strTitle(zel::fw::resources::LoadString(IDS_WIZARD_TITLE)), m_nMode(mode),
      m_pParent(parent), m_installProgress(installProgress), m_outcomes(zel::operations::TheRunOutcomes()),
      m_firstOutcome(m_outcomes.Count()) {
  switch (mode) {
  case MODE_DEPENDENCIES:
    AddPage(WizardPage::kDependencies);
    break;
  case MODE_SILENT:
    RunSilent();
    break;
  case MODE_UPGRADE_SETUP:
    RunUpgrades();
    break;
  case MODE_UPGRADE_CONSOLE:
    RunUpgrades();
    AddPage(WizardPage::kCompletion);
    break;
  default: // MODE_INSTALL, MODE_INSTALL_SHARE
    RunInstall(progress);
    break;
  }
}

CzelPluginInstallWizard::~CzelPluginInstallWizard() = default;

std::unique_ptr<InstallProgress> CzelPluginInstallWizard::OpenInstallProgress(zel::fw::Window* owner,
                                                                             int count) const {
  std::unique_ptr<InstallProgress> window = m_installProgress ? m_installProgress(owner) : nullptr;
  if (!window) window = std::make_unique<NoInstallProgress>();
  window->SetRange(0, count);
  window->SetStep(1);
  return window;
}

void CzelPluginInstallWizard::RunInstall(const ScanProgressFactory& progress) {
  // Open for the whole scan and screening; closed when the run leaves this function.
  std::unique_ptr<ScanProgress> window = progress ? progress() : nullptr;
  if (!window) window = std::make_unique<NoProgress>();
  if (FindPlugins()) {
    ScreenPlugins(*window);
    if (m_nBlocked > 0) AddPage(WizardPage::kDependencies);
    if (m_nBlocked >= GetPluginCount()) {
      Log(L"All the plug-ins have a dependency preventing to install them");
    } else {
      AddPage(WizardPage::kSelection);
      AddPage(WizardPage::kCompletion);
    }
    return;
  }
  if (m_nMode == MODE_INSTALL_SHARE) {
    // The sheet has no window yet, so the box has no owner.
    zel::fw::MessageBox(zel::fw::kDesktop, zel::fw::resources::LoadString(IDS_NO_PLUGINS_ON_HOST),
                        m_strTitle, zel::fw::Buttons::kOk);
  }
  Log(L"No plugins found in SRCDIR: %s", g_strSrcDir);
}

void CzelPluginInstallWizard::ScreenPlugins(ScanProgress& progress) {
  const int count = GetPluginCount();
  progress.SetRange(0, count);
  progress.SetStep(1);
  for (int i = 0; i < count; ++i) {
    progress.StepIt();
    zelPlugin* plugin = GetPlugin(i);
    plugin->ReadSetupIni();
    if (plugin->IsBlocked()) ++m_nBlocked;
  }
}

void CzelPluginInstallWizard::RunSilent() {
  // Start-up has already refused a run without a list.
  if (g_strSilentIni.empty()) return;
  if (!SilentInstall()) {
    Log(L"No plugins found on %s to install/uninstall", g_strSilentIni);
    return;
  }
  m_outcomes.WriteClosingLines(*this, m_firstOutcome);
}

void CzelPluginInstallWizard::RunUpgrades() {
  MajorUpgrade();
  MinorUpgrade();
  m_outcomes.WriteClosingLines(*this, m_firstOutcome);
}

std::vector<zel::operations::PluginOutcome> CzelPluginInstallWizard::GetOutcomes() const {
  const auto& entries = m_outcomes.Entries();
  return {entries.begin() + static_cast<std::ptrdiff_t>(std::min(m_firstOutcome, entries.size())), entries.end()};
}

void CzelPluginInstallWizard::Note(const std::wstring& id, zel::plugin::Outcome outcome) const {
  m_outcomes.Merge(id, std::move(outcome), m_firstOutcome);
}

void CzelPluginInstallWizard::Note(const std::wstring& id, zel::plugin::Action action, zel::plugin::Ending ending,
                                   const std::wstring& reason) const {
  zel::plugin::Outcome outcome{action, ending, {}};
  if (!reason.empty()) outcome.reasons.push_back(reason);
  Note(id, std::move(outcome));
}

void CzelPluginInstallWizard::Note(const zelPlugin& plugin, zel::plugin::Action action) const {
  zel::plugin::Outcome outcome = plugin.GetOutcome();
  outcome.action = action;
  Note(plugin.GetId(), std::move(outcome));
}
