#pragma once
// The modeless window with a progress bar that is shown while the wizard is assembled (source scan
// and descriptor reading). Its owner steps the bar once per plug-in; destroying the object closes
// the window.
#include <cstdint>

#include "framework/Framework.h"
#include "support/Clogger.h"

class CzelPluginStatus : public Clogger {
public:
  static constexpr std::uint32_t IDD = 109;             // dialog template
  static constexpr std::uint32_t IDC_PROGRESS = 1000;   // its progress bar

  explicit CzelPluginStatus(zel::fw::Window* parent = zel::fw::kDesktop);

  void SetRange(int low, int high) { m_ctrlProgress.SetRange(low, high); }
  void SetStep(int step) { m_ctrlProgress.SetStep(step); }
  void StepIt() { m_ctrlProgress.StepIt(); }
  bool IsCreated() const { return m_ctrlProgress.IsCreated(); }

private:
  zel::fw::ProgressWindow m_ctrlProgress;
};
