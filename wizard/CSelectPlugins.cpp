#include "wizard/CSelectPlugins.h"

#include "framework/Framework.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/Platform.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"
#include "support/StringIds.h"

Selection CPluginSelectionControl::GetSelection() const {
  Selection selection;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    selection.push_back({static_cast<int>(GetItemData(i)), GetCheck(i) == 1});
  }
  return selection;
}

CSelectPlugins::CSelectPlugins(CzelPluginInstallWizard& wizard) : PropertyPage(IDD), m_wizard(wizard) {
  SetHasHelp(false);
}

bool CSelectPlugins::OnInitDialog() {
  m_ctrlPlugins.Attach(*this, IDC_PLUGINS);
  SetWindowText(zel::fw::resources::LoadString(IDS_WIZARD_TITLE));
  m_strDescription = zel::fw::resources::LoadString(IDS_SELECT_DESCRIPTION);
  for (int i = 0; i < m_wizard.GetPluginCount(); ++i) {
    zelPlugin* plugin = m_wizard.GetPlugin(i);
    if (plugin->IsBlocked()) continue;
    const int entry = m_ctrlPlugins.AddString(plugin->GetId());
    if (entry == zel::fw::LB_ERR) continue;
    m_ctrlPlugins.SetItemData(entry, static_cast<std::uintptr_t>(i));
    const bool checked = g_bMajorUpgrade ? plugin->ReadPreviousSource() : plugin->IsInstalled();
    m_ctrlPlugins.SetCheck(entry, checked ? 1 : 0);
  }
  SetDlgItemText(IDC_DESCRIPTION, m_strDescription);
  // The total starts from what is pre-checked: during a major upgrade the entries of the previous
  // list are checked without being installed, and unchecking one must not take the total below
  // what the other entries still need.
  UpdateRequiredSpace();
  return true;
}

bool CSelectPlugins::OnSetActive() {
  GetSheet()->SetWizardButtons(m_wizard.GetBlocked() > 0 ? zel::fw::PSWIZB_BACK | zel::fw::PSWIZB_NEXT
                                                         : zel::fw::PSWIZB_NEXT);
  return PropertyPage::OnSetActive();
}

bool CSelectPlugins::OnQueryCancel() {
  return zel::fw::MessageBox(AsWindow(), zel::fw::resources::LoadString(IDS_QUERY_CANCEL),
                             m_wizard.GetTitle(), zel::fw::Buttons::kYesNo) == zel::fw::Answer::kYes;
}

int CSelectPlugins::OnWizardNext() {
  {
    // The console's plug-in key stays open while the plug-ins are installed and removed.
    CinReg plugins(CinReg::kPluginRoot, zel::platform::kKeyAllAccess, zel::platform::kHkeyLocalMachine);
    m_wizard.InstallSelected(m_ctrlPlugins.GetSelection(), GetSheet()->AsWindow());
  }
  m_wizard.CancelShareConnection();
  return PropertyPage::OnWizardNext();
}

void CSelectPlugins::OnCheckChange(std::uint32_t controlId, int index) {
  (void)index; // every entry is counted again, the one that changed among them
  if (controlId == IDC_PLUGINS) UpdateRequiredSpace();
}

void CSelectPlugins::UpdateRequiredSpace() {
  g_dwRequiredSpace = m_wizard.RequiredSpace(m_ctrlPlugins.GetSelection());
  // Rounded up: a selection of a few hundred bytes still needs space.
  SetDlgItemText(IDC_SIZE, std::to_wstring((g_dwRequiredSpace + 999) / 1000));
}
