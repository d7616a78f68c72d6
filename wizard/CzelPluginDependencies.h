#pragma once
// The dependencies page (template 121): the report dependency.txt of the source scan, which says
// which plug-ins cannot be installed and why. First page when some plug-in of the run is blocked,
// and the only one for /DEPENDENCIES or when every plug-in is blocked.
#include <cstdint>
#include <string>

#include "framework/Controls.h"
#include "framework/PropertySheet.h"
#include "support/Clogger.h"

class CzelPluginInstallWizard;

class CzelPluginDependencies : public zel::fw::PropertyPage, public Clogger {
public:
  static constexpr std::uint32_t IDD = 121;
  static constexpr std::uint32_t IDC_REPORT = 1015;
  static constexpr std::uint32_t IDC_EXPLANATION = 1016;
  static constexpr std::uintptr_t kHelpContext = 131193;

  explicit CzelPluginDependencies(CzelPluginInstallWizard& wizard);

  // Shows the report, read as UTF-16 from g_strInstallPath\dependency.txt. A report that is missing
  // or cannot be read shows as empty: the page explains, the log already says what went wrong.
  bool OnInitDialog() override;
  // Next when the selection page follows, else Finish.
  bool OnSetActive() override;
  // /DEPENDENCIES closes without a question; an install asks first.
  bool OnQueryCancel() override;
  // The page's help topic in the application's help file.
  bool OnHelp() override;

private:
  CzelPluginInstallWizard& m_wizard;
  zel::fw::Edit m_ctrlReport;
  std::wstring m_strExplanation;
};

// The report's text as the page shows it: without the line breaks at its end, without a leading
// byte-order mark, and then without the line breaks at its start. Breaks inside it stay.
std::wstring CleanReport(std::wstring text);
