/*
 * Connects the framework's back end interface to Win32. A Win32Backend, made by MakeWindowBackend,
 * initialises the common controls in its constructor and forwards message boxes, sign-on prompts,
 * progress windows, sheets and help to the win32 functions, turning each owning Window into a
 * handle with HandleOf. Module, WindowText and Refresh are helpers shared by those functions.
 */
#include "framework/win32/Win32Backend.h"

namespace zel::fw::win32 {
namespace {

// Common controls 6 (the application's manifest asks for that version), with the classes the
// pages and progress windows use.
void InitControls() {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  if (!InitCommonControlsEx(&init)) detail::ReportError(L"the common controls could not be initialised");
}

class Win32Backend : public detail::BackendImpl {
public:
  Win32Backend() { InitControls(); }

  Answer ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                        Buttons buttons) override {
    return win32::ShowMessageBox(HandleOf(owner), text, title, buttons);
  }

  bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt, Credentials& answer) override {
    return win32::PromptForCredentials(HandleOf(owner), prompt, answer);
  }

  std::unique_ptr<ProgressWindow::Impl> CreateProgress(const detail::ProgressRequest& request) override {
    return MakeProgress(request);
  }

  int RunSheet(PropertySheet& sheet) override { return win32::RunSheet(sheet); }

  bool ShowHelp(Window* owner, const HelpRequest& request) override {
    return win32::ShowHelp(HandleOf(owner), request);
  }
};

} // namespace

HINSTANCE Module() {
  HMODULE module = nullptr;
  // Looks up the module that holds this function's own code. The unchanged refcount flag means the
  // handle needs no FreeLibrary afterwards.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Module), &module);
  return module;
}

std::wstring WindowText(HWND window) {
  // The extra character is room for the terminating null that GetWindowTextW writes. The string is
  // then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Refresh() {
  MSG msg;
  // Only paint and sent messages are removed, so clicks and keys stay queued for the next real
  // message loop.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

} // namespace zel::fw::win32

namespace zel::fw::detail {

std::unique_ptr<BackendImpl> MakeWindowBackend() { return std::make_unique<win32::Win32Backend>(); }

// Windows always has its window system.
bool WindowSystemAvailable() { return true; }
const wchar_t* WindowSystemNeeded() { return L"the Windows desktop"; }

} // namespace zel::fw::detail
