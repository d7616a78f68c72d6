/*
 * Sorts each recorded plug-in outcome of the run into one of three list boxes when the page
 * becomes active, first relabelling the lists when the run is a console upgrade. OnInitDialog
 * attaches the list controls, so it must run before OnSetActive fills them. ListFor picks the list
 * from the outcome's action and ending.
 */
#include "wizard/CzelPluginCompletion.h"

#include "framework/Framework.h"
#include "operations/CzelPluginInstallWizard.h"
#include "plugin/zelPlugin.h"
#include "support/StringIds.h"

CzelPluginCompletion::CzelPluginCompletion(CzelPluginInstallWizard& wizard)
    : PropertyPage(IDD), m_wizard(wizard) {
  // The page offers no help topic.
  SetHasHelp(false);
}

bool CzelPluginCompletion::OnInitDialog() {
  m_listRemoved.Attach(*this, IDC_REMOVED);
  m_listInstalled.Attach(*this, IDC_INSTALLED);
  m_listNotDone.Attach(*this, IDC_NOT_DONE);
  return true;
}

bool CzelPluginCompletion::OnSetActive() {
  GetSheet()->SetWizardButtons(zel::fw::PSWIZB_FINISH);
  // The same flag chooses both the labels and the sorting in ListFor, so it is read once and
  // passed on.
  const bool upgrade = m_wizard.GetMode() == MODE_UPGRADE_CONSOLE;
  if (upgrade) {
    SetDlgItemText(IDC_REMOVED_LABEL, zel::fw::resources::LoadString(IDS_NOT_UPDATED));
    SetDlgItemText(IDC_INSTALLED_LABEL, zel::fw::resources::LoadString(IDS_UPDATED));
    SetDlgItemText(IDC_NOT_DONE_LABEL, zel::fw::resources::LoadString(IDS_UP_TO_DATE));
  }
  // The status line is set only for a cancelled run; otherwise the template's own text stays.
  if (m_wizard.WasCancelled()) SetDlgItemText(IDC_STATUS, zel::fw::resources::LoadString(IDS_CANCELLED));
  // Shown once per run (there is no Back from here), but filled afresh all the same.
  m_listRemoved.ResetContent();
  m_listInstalled.ResetContent();
  m_listNotDone.ResetContent();
  for (const zel::operations::PluginOutcome& entry : m_wizard.GetOutcomes()) {
    // An outcome that maps to no list is left out. For example, outside an upgrade a plug-in whose
    // ending is kAlreadySo appears in no list.
    if (zel::fw::ListBox* list = ListFor(entry.outcome, upgrade)) list->AddString(entry.id);
  }
  return PropertyPage::OnSetActive();
}

zel::fw::ListBox* CzelPluginCompletion::ListFor(const zel::plugin::Outcome& outcome, bool upgrade) {
  using zel::plugin::Action;
  using zel::plugin::Ending;
  // A dependency removal counts as a removal just like an uninstall, so outside an upgrade a
  // finished one goes to the removed list.
  const bool removal = outcome.action == Action::kUninstall || outcome.action == Action::kDependencyRemoval;
  if (upgrade) {
    // Updated, up to date, and every other ending (a removal for dependencies among them) as not updated.
    if (outcome.ending == Ending::kDone && !removal) return &m_listInstalled;
    if (outcome.ending == Ending::kAlreadySo) return &m_listNotDone;
    return &m_listRemoved;
  }
  // For example, a finished uninstall goes to removed and a finished install to installed. Any
  // ending other than kDone or kAlreadySo goes to not done.
  switch (outcome.ending) {
  case Ending::kDone: return removal ? &m_listRemoved : &m_listInstalled;
  case Ending::kAlreadySo: return nullptr; // nothing changed
  default: return &m_listNotDone;
  }
}
