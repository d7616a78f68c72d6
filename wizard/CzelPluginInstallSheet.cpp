/*
 * Builds the property sheet from the page list the wizard object chose and shows it modally. It
 * decides right-to-left layout once per process from the ANSI code page and a registry value of
 * the client. The pages are members of the sheet, so they live exactly as long as it does.
 */
#include "wizard/CzelPluginInstallSheet.h"

#include "operations/CzelPluginInstallWizard.h"
#include "platform/Platform.h"
#include "support/CinReg.h"

namespace pf = zel::platform;

namespace {

enum class Direction { kUndecided, kLeftToRight, kRightToLeft };
// Stays undecided until IsRightToLeftMachine first asks; the test hook sets it back.
Direction g_direction = Direction::kUndecided;

} // namespace

bool IsRightToLeft(std::uint32_t codePage, const std::wstring& sourceInstallMri) {
  // Any other code page gives false whatever the language value holds. For example, 1256 with a
  // value containing 2954 is right to left, while 1252 with the same value is not.
  if (codePage != 1255 && codePage != 1256) return false;
  return sourceInstallMri.find(L"2961") != std::wstring::npos ||
         sourceInstallMri.find(L"2954") != std::wstring::npos;
}

bool IsRightToLeftMachine() {
  if (g_direction == Direction::kUndecided) {
    CinReg version(CinReg::kClientKey, pf::kKeyRead, pf::kHkeyLocalMachine);
    const bool rightToLeft = IsRightToLeft(pf::Sys().ansiCodePage(), version.ReadString(L"SourceInstallMri"));
    // The answer is kept, so the registry and the code page are not read again in this process.
    g_direction = rightToLeft ? Direction::kRightToLeft : Direction::kLeftToRight;
  }
  return g_direction == Direction::kRightToLeft;
}

void ResetRightToLeftForTesting() { g_direction = Direction::kUndecided; }

CzelPluginInstallSheet::CzelPluginInstallSheet(CzelPluginInstallWizard& wizard)
    : PropertySheet(wizard.GetTitle(), wizard.GetParentWindow()), m_pageDependencies(wizard),
      m_pageSelect(wizard), m_pageCompletion(wizard) {
  // Only the listed kinds are added, in the wizard's order.
  for (WizardPage page : wizard.GetPages()) {
    switch (page) {
    case WizardPage::kDependencies: AddPage(&m_pageDependencies); break;
    case WizardPage::kSelection: AddPage(&m_pageSelect); break;
    case WizardPage::kCompletion: AddPage(&m_pageCompletion); break;
    }
  }
  SetWizardMode();
}

bool CzelPluginInstallSheet::OnInitDialog() {
  if (IsRightToLeftMachine()) SetRightToLeft(true);
  return PropertySheet::OnInitDialog();
}

int ShowWizard(CzelPluginInstallWizard& wizard) {
  int result = zel::fw::IDCANCEL;
  {
    CzelPluginInstallSheet sheet(wizard);
    result = sheet.DoModal();
  }
  wizard.CancelShareConnection();
  return result;
}
