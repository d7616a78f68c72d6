#include "wizard/CzelPluginCompletion.h"

#include "framework/Framework.h"
#include "operations/CzelPluginInstallWizard.h"
#include "plugin/zelPlugin.h"

namespace {

constexpr std::uint32_t IDS_NOT_UPDATED = 4111;
constexpr std::uint32_t IDS_UPDATED = 4112;

} // namespace

CzelPluginCompletion::CzelPluginCompletion(CzelPluginInstallWizard& wizard)
    : PropertyPage(IDD), m_wizard(wizard) {
  SetHasHelp(false);
}

bool CzelPluginCompletion::OnInitDialog() {
  m_listRemoved.Attach(*this, IDC_REMOVED);
  m_listInstalled.Attach(*this, IDC_INSTALLED);
  return true;
}

bool CzelPluginCompletion::OnSetActive() {
  GetSheet()->SetWizardButtons(zel::fw::PSWIZB_FINISH);
  const bool upgrade = m_wizard.GetMode() == MODE_UPGRADE_CONSOLE;
  if (upgrade) {
    SetDlgItemText(IDC_REMOVED_LABEL, zel::fw::resources::LoadString(IDS_NOT_UPDATED));
    SetDlgItemText(IDC_INSTALLED_LABEL, zel::fw::resources::LoadString(IDS_UPDATED));
  }
  // Shown once per run (there is no Back from here), but filled afresh all the same.
  m_listRemoved.ResetContent();
  m_listInstalled.ResetContent();
  for (int i = 0; i < m_wizard.GetPluginCount(); ++i) {
    const zelPlugin* plugin = m_wizard.GetPlugin(i);
    const bool installed = upgrade ? plugin->WasUpdated() : plugin->WasInstalled();
    const bool removed = upgrade ? !plugin->WasUpdated() : plugin->WasUninstalled();
    if (installed) m_listInstalled.AddString(plugin->GetId());
    if (removed) m_listRemoved.AddString(plugin->GetId());
  }
  return PropertyPage::OnSetActive();
}
