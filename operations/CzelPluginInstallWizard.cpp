// The wizard object: its constructor has the run's driver do the work of its mode and keeps the
// pages the driver leaves; the operations it offers the pages go to their own types.
#include "operations/CzelPluginInstallWizard.h"

#include "framework/Framework.h"
#include "operations/InstallSelected.h"
#include "support/StringIds.h"

CzelPluginInstallWizard::CzelPluginInstallWizard(WizardMode mode, zel::fw::Window* parent,
                                                 const ScanProgressFactory& progress,
                                                 const InstallProgressFactory& installProgress)
    : m_run(m_plugins, zel::fw::resources::LoadString(IDS_WIZARD_TITLE), installProgress), m_nMode(mode),
      m_pParent(parent) {
  zel::operations::RunDriver driver(m_run, [this] { return FindPlugins(); });
  zel::operations::RunPlan plan = driver.Run(mode, progress);
  m_pages = std::move(plan.pages);
  m_nBlocked = plan.blocked;
}

CzelPluginInstallWizard::~CzelPluginInstallWizard() = default;

void CzelPluginInstallWizard::InstallSelected(const Selection& selection, zel::fw::Window* owner) {
  zel::operations::SelectionInstall(m_run).Install(selection, owner);
}

std::uint64_t CzelPluginInstallWizard::RequiredSpace(const Selection& selection) const {
  return zel::operations::RequiredSpace(m_plugins, selection);
}
