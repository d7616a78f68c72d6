#pragma once
// The modeless window with a progress bar that is shown while the wizard is assembled (source scan
// and descriptor reading). Its owner steps the bar once per plug-in; destroying the object closes
// the window.
#include <cstdint>
#include <memory>

#include "framework/Framework.h"
#include "operations/ScanProgress.h"
#include "support/Clogger.h"

class CzelPluginStatus : public ScanProgress, public Clogger {
public:
  static constexpr std::uint32_t IDD = 109;           // dialog template
  static constexpr std::uint32_t IDC_PROGRESS = 1000; // its progress bar

  explicit CzelPluginStatus(zel::fw::Window* parent = zel::fw::kDesktop);

  // The wizard's progress window: opens one on the desktop (a ScanProgressFactory).
  static std::unique_ptr<ScanProgress> Create();

  void SetRange(int low, int high) override { m_ctrlProgress.SetRange(low, high); }
  void SetStep(int step) override { m_ctrlProgress.SetStep(step); }
  void StepIt() override { m_ctrlProgress.StepIt(); }
  bool IsCreated() const { return m_ctrlProgress.IsCreated(); }

private:
  zel::fw::ProgressWindow m_ctrlProgress;
};
