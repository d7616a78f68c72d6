#pragma once
// The completion page (template 120), the wizard's last, drawn from the run's record of outcomes:
// what this run removed (list 1017), installed (list 1018) and could not do (list 1019); after a
// console upgrade, what it did not update, what it updated and what was up to date. When the user
// cancelled, the line under the lists says so.
#include <cstdint>

#include "framework/Controls.h"
#include "framework/PropertySheet.h"

#include "plugin/Outcome.h"

class CzelPluginInstallWizard;

class CzelPluginCompletion : public zel::fw::PropertyPage {
public:
  static constexpr std::uint32_t IDD = 120;
  static constexpr std::uint32_t IDC_REMOVED = 1017;
  static constexpr std::uint32_t IDC_INSTALLED = 1018;
  static constexpr std::uint32_t IDC_REMOVED_LABEL = 4029;
  static constexpr std::uint32_t IDC_INSTALLED_LABEL = 4030;
  static constexpr std::uint32_t IDC_NOT_DONE = 1019;
  static constexpr std::uint32_t IDC_NOT_DONE_LABEL = 4119;
  static constexpr std::uint32_t IDC_STATUS = 4031;

  explicit CzelPluginCompletion(CzelPluginInstallWizard& wizard);

  bool OnInitDialog() override;
  // Finish only; fills both lists from the plug-ins' outcomes of this run.
  bool OnSetActive() override;

private:
  // The list an outcome is shown in; null for one that changed nothing worth listing.
  zel::fw::ListBox* ListFor(const zel::plugin::Outcome& outcome, bool upgrade);

  CzelPluginInstallWizard& m_wizard;
  zel::fw::ListBox m_listRemoved;
  zel::fw::ListBox m_listInstalled;
  zel::fw::ListBox m_listNotDone;
};
