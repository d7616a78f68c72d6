#pragma once
// The selection page (template 112): one check-list entry per plug-in of the run that may be
// installed, checked when the plug-in is to be on the PC, and the space the checked ones need.
// Next hands the list to the wizard object's InstallSelected and moves on to the completion page.
#include <cstdint>
#include <string>

#include "framework/Controls.h"
#include "framework/PropertySheet.h"
#include "operations/Selection.h"
#include "support/Clogger.h"

class CzelPluginInstallWizard;

// The check list: each entry's text is a plug-in identifier, its item data the plug-in's index in
// the wizard's collection.
class CPluginSelectionControl : public zel::fw::CheckListBox, public Clogger {
public:
  // The entries as the install of the selection reads them, in display order.
  Selection GetSelection() const;
};

class CSelectPlugins : public zel::fw::PropertyPage, public Clogger {
public:
  static constexpr std::uint32_t IDD = 112;
  static constexpr std::uint32_t IDC_DESCRIPTION = 1013;
  static constexpr std::uint32_t IDC_PLUGINS = 1014;
  static constexpr std::uint32_t IDC_SIZE = 1024;

  explicit CSelectPlugins(CzelPluginInstallWizard& wizard);

  // Fills the list (blocked plug-ins are never offered; installed ones, or during a major upgrade
  // those of the previous list, start checked) and shows the space the initial choice needs.
  bool OnInitDialog() override;
  // Back only when the dependencies page comes first.
  bool OnSetActive() override;
  // Asks whether to cancel the installation; No keeps the wizard open.
  bool OnQueryCancel() override;
  // Installs the selection, then ends the share connection this run made.
  int OnWizardNext() override;
  // The size field follows every check change.
  void OnCheckChange(std::uint32_t controlId, int index) override;

  const CPluginSelectionControl& List() const { return m_ctrlPlugins; }

private:
  // g_dwRequiredSpace from the list's check states, shown in thousands of bytes.
  void UpdateRequiredSpace();

  CzelPluginInstallWizard& m_wizard;
  CPluginSelectionControl m_ctrlPlugins;
  std::wstring m_strDescription;
};
