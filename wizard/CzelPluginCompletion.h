#pragma once
// The completion page (template 120), the wizard's last: what this run removed (list 1017) and
// installed (list 1018); after a console upgrade, what it did not update and what it updated.
#include <cstdint>

#include "framework/Controls.h"
#include "framework/PropertySheet.h"

class CzelPluginInstallWizard;

class CzelPluginCompletion : public zel::fw::PropertyPage {
public:
  static constexpr std::uint32_t IDD = 120;
  static constexpr std::uint32_t IDC_REMOVED = 1017;
  static constexpr std::uint32_t IDC_INSTALLED = 1018;
  static constexpr std::uint32_t IDC_REMOVED_LABEL = 4029;
  static constexpr std::uint32_t IDC_INSTALLED_LABEL = 4030;

  explicit CzelPluginCompletion(CzelPluginInstallWizard& wizard);

  bool OnInitDialog() override;
  // Finish only; fills both lists from the plug-ins' outcomes of this run.
  bool OnSetActive() override;

private:
  CzelPluginInstallWizard& m_wizard;
  zel::fw::ListBox m_listRemoved;
  zel::fw::ListBox m_listInstalled;
};
