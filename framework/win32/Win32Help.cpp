// There is no viewer for the platform's help files here: a help request opens a small modeless
// window that names the help file, its window type and the topic asked for. The window goes when
// it is closed; the sheet goes on meanwhile, as it would beside a help viewer.
#include "framework/win32/DialogBytes.h"
#include "framework/win32/Win32Backend.h"

namespace zel::fw::win32 {
namespace {

std::wstring HelpText(const HelpRequest& request) {
  std::wstring text = L"Help file: " + request.file + L"\r\n";
  if (!request.window.empty()) text += L"Window: " + request.window + L"\r\n";
  if (request.command == HELP_CONTEXT) {
    text += L"Topic: " + std::to_wstring(request.data);
  } else {
    text += L"Command " + std::to_wstring(request.command) + L", data " + std::to_wstring(request.data);
  }
  return text;
}

INT_PTR CALLBACK HelpProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) DestroyWindow(window);
    return TRUE;
  case WM_CLOSE: DestroyWindow(window); return TRUE;
  default: return FALSE;
  }
}

} // namespace

bool ShowHelp(HWND owner, const HelpRequest& request) {
  const std::vector<DialogItem> items = {
      {L"EDIT", HelpText(request), WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 0,
       static_cast<DWORD>(kHelpText), 7, 7, 220, 40},
      {L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDCANCEL, 177, 52, 50, 14},
  };
  const DialogBytes bytes(
      {L"Help", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0, 234, 73}, items);
  HWND window = CreateDialogIndirectParamW(Module(), bytes.Template(), owner, HelpProc, 0);
  if (!window) {
    detail::ReportError(L"the help window could not be shown (error " + std::to_wstring(GetLastError()) +
                        L")");
    return false;
  }
  Refresh();
  return true;
}

} // namespace zel::fw::win32
