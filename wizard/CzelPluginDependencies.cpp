/*
 * Reads the dependency report that the source scan left under the install path, trims it with
 * CleanReport and shows it in the page's edit control next to a loaded explanation. The buttons
 * and the cancel behaviour depend on the wizard's mode and on how many plug-ins are not blocked,
 * and are decided again each time the page becomes active.
 */
#include "wizard/CzelPluginDependencies.h"

#include <memory>
#include <vector>

#include "framework/Framework.h"
#include "framework/Help.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "support/Globals.h"
#include "support/StringIds.h"

namespace pf = zel::platform;

namespace {

constexpr wchar_t kReportName[] = L"\\dependency.txt";

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The whole file as UTF-16LE text (an odd last byte is no character); empty when it cannot be read.
std::wstring ReadReport(const std::wstring& path) {
  std::unique_ptr<pf::OpenFile> file;
  // A failure to open or to read gives an empty report instead of an error, so the page still
  // opens.
  if (pf::Sys().openFile(path, pf::FileMode::kRead, file) != pf::err::kSuccess) return {};
  std::vector<std::uint8_t> bytes;
  if (file->ReadToEnd(bytes) != pf::err::kSuccess) return {};
  return zel::text::FromUtf16Le(bytes.data(), bytes.size());
}

} // namespace

std::wstring CleanReport(std::wstring text) {
  while (!text.empty() && IsLineBreak(text.back())) text.pop_back();
  // The mark is removed only when it is the very first character. For example, "\xFEFF\r\nA\r\n"
  // loses its trailing break, then the mark, then the leading break, and leaves "A".
  if (!text.empty() && text.front() == L'\xFEFF') text.erase(0, 1);
  std::size_t start = 0;
  while (start < text.size() && IsLineBreak(text[start])) ++start;
  return text.substr(start);
}

CzelPluginDependencies::CzelPluginDependencies(CzelPluginInstallWizard& wizard)
    : PropertyPage(IDD), m_wizard(wizard) {}

bool CzelPluginDependencies::OnInitDialog() {
  m_strExplanation = zel::fw::resources::LoadString(IDS_EXPLANATION);
  m_ctrlReport.Attach(*this, IDC_REPORT);
  const std::wstring report = ReadReport(g_strInstallPath + kReportName);
  m_ctrlReport.ShowBothScrollBars();
  // The limit is the raw report's length; the cleaned text is never longer, so it always fits.
  m_ctrlReport.SetLimitText(static_cast<int>(report.size()));
  m_ctrlReport.SetWindowText(CleanReport(report));
  SetDlgItemText(IDC_EXPLANATION, m_strExplanation);
  return true;
}

bool CzelPluginDependencies::OnSetActive() {
  // For example, 5 plug-ins with 2 blocked leave 3 to choose, so Next leads to the selection page;
  // with all 5 blocked, or in dependencies mode, Finish ends the wizard here.
  const bool selectionFollows =
      m_wizard.GetMode() != MODE_DEPENDENCIES && m_wizard.GetPluginCount() - m_wizard.GetBlocked() != 0;
  GetSheet()->SetWizardButtons(selectionFollows ? zel::fw::PSWIZB_NEXT : zel::fw::PSWIZB_FINISH);
  return PropertyPage::OnSetActive();
}

bool CzelPluginDependencies::OnQueryCancel() {
  // Returning true lets the sheet close at once.
  if (m_wizard.GetMode() == MODE_DEPENDENCIES) return true;
  return zel::fw::MessageBox(AsWindow(), zel::fw::resources::LoadString(IDS_QUERY_CANCEL),
                             m_wizard.GetTitle(), zel::fw::Buttons::kYesNo) == zel::fw::Answer::kYes;
}

bool CzelPluginDependencies::OnHelp() {
  const zel::fw::Application* application = zel::fw::GetApplication();
  // Without an application object, the help call gets an empty file path.
  zel::fw::WinHelp(AsWindow(), application ? application->HelpFilePath() : std::wstring(),
                   zel::fw::HELP_CONTEXT, kHelpContext);
  return true;
}
