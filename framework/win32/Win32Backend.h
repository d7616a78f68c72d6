#pragma once
// The Win32 back end: real windows through the Windows API and the common controls (version 6).
// Every window is made from an in-memory dialog template (DialogBytes.h) built from the resource
// library's templates, so the pages are the same ones the other back ends show.
#include "framework/win32/WindowsApi.h"

#include <memory>
#include <string>

#include "framework/Backend.h"

namespace zel::fw::win32 {

// What the back end's windows add to fw::Window: their handle, so that a window can own a message
// box or a dialog.
class Win32WindowOwner {
public:
  virtual ~Win32WindowOwner() = default;
  virtual HWND Handle() const = 0;
};

// The handle of an owner window, or null for the desktop or a window of another back end.
inline HWND HandleOf(Window* owner) {
  auto* holder = dynamic_cast<Win32WindowOwner*>(owner);
  return holder ? holder->Handle() : nullptr;
}

// The module whose windows these are (the framework's DLL).
HINSTANCE Module();

// A window's text.
std::wstring WindowText(HWND window);

// Lets queued paints and sent messages run, so that a modeless window shows its latest state while
// the caller keeps working on the same thread; input waits for the next message loop.
void Refresh();

// MessageBoxW owned by `owner`; the button pressed.
Answer ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, Buttons buttons);

// The modal sign-on dialog (Win32Signon.cpp): the system's name, why it asks again, a user ID
// edit, a masked password edit, a default-password check box, OK and Cancel. True when OK was
// chosen. Its controls' ids:
enum SignonControl : int {
  kSignonSystem = 1101,
  kSignonReason = 1102,
  kSignonUser = 1103,
  kSignonPassword = 1104,
  kSignonDefault = 1105,
};
bool PromptForCredentials(HWND owner, const CredentialPrompt& prompt, Credentials& answer);

// The wizard through PropertySheetW (Win32Sheet.cpp); returns its result.
int RunSheet(PropertySheet& sheet);

// A small modeless window titled "Help" naming the help file and topic asked for, in its control
// kHelpText (Win32Help.cpp).
inline constexpr int kHelpText = 1201;
bool ShowHelp(HWND owner, const HelpRequest& request);

// A modeless progress window built from the request's template (Win32Progress.cpp).
std::unique_ptr<ProgressWindow::Impl> MakeProgress(const detail::ProgressRequest& request);

} // namespace zel::fw::win32
