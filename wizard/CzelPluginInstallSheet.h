#pragma once
// The wizard's window: the property sheet that shows the pages the wizard object decided, in the
// order it decided them (dependencies, selection, completion), and the modal display start-up
// calls. The wizard object (operations/CzelPluginInstallWizard.h) has done its work by then; the
// sheet only shows it and lets the selection page act on the user's choice.
//
//   CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr, ...);
//   ShowWizard(wizard);
#include <cstdint>
#include <string>

#include "framework/PropertySheet.h"
#include "support/Clogger.h"
#include "wizard/CSelectPlugins.h"
#include "wizard/CzelPluginCompletion.h"
#include "wizard/CzelPluginDependencies.h"

class CzelPluginInstallWizard;

class CzelPluginInstallSheet : public zel::fw::PropertySheet, public Clogger {
public:
  // The sheet titled with the wizard's title, owned by its parent window, with the decided pages.
  explicit CzelPluginInstallSheet(CzelPluginInstallWizard& wizard);

  // Lays the sheet out right to left where the machine reads that way (see IsRightToLeftMachine),
  // then the framework's own initialisation.
  bool OnInitDialog() override;

  CzelPluginDependencies& DependenciesPage() { return m_pageDependencies; }
  CSelectPlugins& SelectionPage() { return m_pageSelect; }
  CzelPluginCompletion& CompletionPage() { return m_pageCompletion; }

private:
  CzelPluginDependencies m_pageDependencies;
  CSelectPlugins m_pageSelect;
  CzelPluginCompletion m_pageCompletion;
};

// Shows the wizard's sheet modally and returns the framework's result (ID_WIZFINISH or IDCANCEL; a
// wizard without pages returns IDCANCEL at once, with no window). However the sheet was left, the
// share connection this run made is cancelled afterwards: nothing reads the share any more.
int ShowWizard(CzelPluginInstallWizard& wizard);

// Whether a machine with ANSI code page `codePage`, whose client was installed from the language
// `sourceInstallMri`, reads right to left: a Hebrew or Arabic code page (1255, 1256) and a
// right-to-left language of the client (2961 or 2954 anywhere in the value).
bool IsRightToLeft(std::uint32_t codePage, const std::wstring& sourceInstallMri);
// The machine's answer to IsRightToLeft (GetACP and "SourceInstallMri" of the client's key), asked
// the first time and kept for the rest of the process.
bool IsRightToLeftMachine();
// Forgets the kept answer, so that a test can ask again for another machine.
void ResetRightToLeftForTesting();
