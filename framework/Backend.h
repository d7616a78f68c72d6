#pragma once
// The seam between the framework's calls and the back end that shows windows in this process.
// One back end is made at the first need (ActiveBackend) and lives until the process ends.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Framework.h"
#include "framework/Help.h"
#include "framework/PropertySheet.h"
#include "framework/Window.h"

namespace zel::fw::detail {

// What a progress window is made from: its template (null when the current module has none) and
// the ids the caller addresses.
struct ProgressRequest {
  std::uint32_t templateId = 0;
  std::uint32_t barId = 0;
  std::uint32_t textId = 0;
  const DialogTemplate* dialog = nullptr;
  Window* owner = nullptr;
};

// Why a progress window cannot be made from `request` (no template, no progress bar `barId`, no
// text control `textId`), or empty when it can.
std::wstring ProgressProblem(const ProgressRequest& request);

class BackendImpl {
public:
  virtual ~BackendImpl() = default;
  virtual Answer ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                                Buttons buttons) = 0;
  // The modal sign-on dialog (fw::PromptForCredentials).
  virtual bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt, Credentials& answer) = 0;
  // Never null: a window that cannot be made is an Impl whose IsCreated is false.
  virtual std::unique_ptr<ProgressWindow::Impl> CreateProgress(const ProgressRequest& request) = 0;
  // Run brackets the application with these.
  virtual void ApplicationStarted() {}
  virtual void ApplicationEnded(bool initResult, int exitCode) {
    (void)initResult;
    (void)exitCode;
  }
  // Shows `sheet` modally until a page finishes or cancels it; returns ID_WIZFINISH or IDCANCEL.
  // The sheet has at least one page.
  virtual int RunSheet(PropertySheet& sheet) = 0;
  // Shows which help topic was asked for (Help.h); false when it cannot be shown.
  virtual bool ShowHelp(Window* owner, const HelpRequest& request) = 0;
};

// The kind chosen from the environment: ZELINPLG_RESPONSES (non-empty) → headless; else the window
// back end when WindowSystemAvailable(); else none.
Backend ChooseBackend();

// The back end of this process, made at the first call.
BackendImpl& ActiveBackend();
// The back end if one was made already, else null.
BackendImpl* ExistingBackend();
// Forgets the back end so that the next call chooses again from the environment (tests). A Qt
// application object, once made, stays for the process. No window of the old back end may still
// exist (a progress window writes to its back end's transcript).
void ResetBackendForTesting();

// Factories, one per back end folder.
std::unique_ptr<BackendImpl> MakeNoBackend();
std::unique_ptr<BackendImpl> MakeHeadlessBackend(const std::string& responsesPath,
                                                 const std::string& transcriptPath);
// The window back end of the build (the folder ZEL_WINDOW_BACKEND names), and whether it can show
// windows here: qt when QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY is set (non-empty).
std::unique_ptr<BackendImpl> MakeWindowBackend();
bool WindowSystemAvailable();
// What the window back end needs to show windows, as a refusal explains it to the user.
const wchar_t* WindowSystemNeeded();

// Writes one line (UTF-8) to standard error, prefixed with the program's name.
void ReportError(const std::wstring& message);
// The name ReportError puts first ("zelinplg" until Run names the program).
void SetProgramName(const std::string& name);

} // namespace zel::fw::detail
