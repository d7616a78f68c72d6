#pragma once
// The modeless window with a progress bar and a line of text that is shown while plug-ins are
// installed, removed or upgraded. Its owner sets the line to the plug-in being worked on and steps
// the bar once per plug-in; destroying the object closes the window.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Framework.h"
#include "operations/ScanProgress.h"
#include "support/Clogger.h"

class CzelPluginStatusInstall : public InstallProgress, public Clogger {
public:
  static constexpr std::uint32_t IDD = 122;           // dialog template
  static constexpr std::uint32_t IDC_PROGRESS = 1020; // its progress bar
  static constexpr std::uint32_t IDC_TEXT = 1022;     // the line naming the plug-in

  // Opens the window, centred, owned by `parent`.
  explicit CzelPluginStatusInstall(zel::fw::Window* parent = zel::fw::kDesktop);

  // An InstallProgressFactory: the window owned by `parent` (null: it stands alone on the
  // desktop, as in a run whose wizard has no window yet).
  static std::unique_ptr<InstallProgress> Create(zel::fw::Window* parent);

  void SetRange(int low, int high) override { m_ctrlProgress.SetRange(low, high); }
  void SetStep(int step) override { m_ctrlProgress.SetStep(step); }
  void StepIt() override { m_ctrlProgress.StepIt(); }
  void SetText(const std::wstring& text) override;
  // A window that could not be created owns nothing.
  zel::fw::Window* AsOwner() override { return IsCreated() ? m_ctrlProgress.AsWindow() : nullptr; }
  const std::wstring& GetText() const { return m_strText; }
  bool IsCreated() const { return m_ctrlProgress.IsCreated(); }

private:
  zel::fw::ProgressWindow m_ctrlProgress;
  std::wstring m_strText;
};
