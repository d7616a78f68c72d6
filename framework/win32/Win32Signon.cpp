// The sign-on dialog, laid out here (the resource library has no template for it) and run by the
// dialog manager. The password leaves the edit control once, into the answer; the copy read and
// the control's own text are wiped when the dialog ends, whichever button ended it.
#include "framework/win32/DialogBytes.h"
#include "framework/win32/Win32Backend.h"

namespace zel::fw::win32 {
namespace {

// Holds what one dialog run shares with its procedure. PromptForCredentials keeps it on its stack
// and passes its address as the init parameter, so both references hold only until
// DialogBoxIndirectParamW returns.
struct SignonRun {
  const CredentialPrompt& prompt;
  Credentials& answer;
};

DialogItem Item(const wchar_t* className, const std::wstring& text, DWORD style, int id, short x, short y,
                short cx, short cy) {
  // The extended style is always 0, and a label's id of -1 becomes 0xFFFFFFFF through the DWORD
  // cast.
  return {className, text, style, 0, static_cast<DWORD>(id), x, y, cx, cy};
}

DialogBytes Layout(const CredentialPrompt& prompt) {
  const std::vector<DialogItem> items = {
      Item(L"STATIC", L"Sign on to " + prompt.systemName, SS_LEFT | SS_NOPREFIX, kSignonSystem, 7, 7, 200,
           10),
      Item(L"STATIC", prompt.reason, SS_LEFT | SS_NOPREFIX, kSignonReason, 7, 19, 200, 18),
      Item(L"STATIC", L"&User ID:", SS_LEFT, -1, 7, 42, 50, 10),
      Item(L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kSignonUser, 60, 40, 147, 12),
      Item(L"STATIC", L"&Password:", SS_LEFT, -1, 7, 58, 50, 10),
      Item(L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, kSignonPassword, 60, 56, 147,
           12),
      Item(L"BUTTON", L"Use the &default password", WS_TABSTOP | BS_AUTOCHECKBOX, kSignonDefault, 7, 74, 200,
           10),
      Item(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 103, 92, 50, 14),
      Item(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 157, 92, 50, 14),
  };
  // Sizes are in dialog units. A width of 214 leaves 7 units on each side of the 200-unit rows (7
  // + 200 + 7), and a height of 113 leaves 7 below the buttons (92 + 14 + 7).
  return DialogBytes(
      {L"Sign On", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 214, 113}, items);
}

bool DefaultChecked(HWND dialog) { return IsDlgButtonChecked(dialog, kSignonDefault) == BST_CHECKED; }

void Init(HWND dialog, const CredentialPrompt& prompt) {
  // An empty reason hides its label instead of showing a blank; the rows below keep their places.
  if (prompt.reason.empty()) ShowWindow(GetDlgItem(dialog, kSignonReason), SW_HIDE);
  SetDlgItemTextW(dialog, kSignonUser, prompt.user.c_str());
  // With a limit of zero or less, the controls keep their default limit; otherwise both fields
  // share the one limit.
  if (prompt.maxLength > 0) {
    for (int id : {kSignonUser, kSignonPassword}) {
      SendDlgItemMessageW(dialog, id, EM_SETLIMITTEXT, prompt.maxLength, 0);
    }
  }
  CheckDlgButton(dialog, kSignonDefault, prompt.useDefaultPassword ? BST_CHECKED : BST_UNCHECKED);
  // The default password takes the place of the one typed.
  EnableWindow(GetDlgItem(dialog, kSignonPassword), !prompt.useDefaultPassword);
  // Focus goes to the first field the user still has to fill: the user ID when none was given,
  // else the password.
  SetFocus(GetDlgItem(dialog, prompt.user.empty() ? kSignonUser : kSignonPassword));
}

// Reads the password into the answer and wipes the buffer it passed through.
void TakePassword(HWND dialog, std::wstring& password) {
  HWND edit = GetDlgItem(dialog, kSignonPassword);
  // GetWindowTextLengthW counts without the terminator, so one element is added: 8 characters give
  // a buffer of 9. The count that GetWindowTextW returns is what assign uses, so the trailing
  // nulls are not kept.
  std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  const int length = GetWindowTextW(edit, buffer.data(), static_cast<int>(buffer.size()));
  password.assign(buffer.data(), static_cast<std::size_t>(length));
  // The size is in elements, so it is multiplied by sizeof(wchar_t) to cover every byte.
  SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
}

void Finish(HWND dialog, SignonRun& run, int button) {
  if (button == IDOK) {
    run.answer.user = WindowText(GetDlgItem(dialog, kSignonUser));
    run.answer.useDefaultPassword = DefaultChecked(dialog);
    // The password is read only on OK with the default box cleared; otherwise answer.password
    // stays as the caller left it.
    if (!run.answer.useDefaultPassword) TakePassword(dialog, run.answer.password);
  }
  // This runs for OK and Cancel alike, so the control's text is emptied before the dialog goes
  // away.
  SetDlgItemTextW(dialog, kSignonPassword, L"");
  EndDialog(dialog, button);
}

INT_PTR CALLBACK SignonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    // The SignonRun pointer is kept in the dialog's user slot, where WM_COMMAND reads it back.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Init(dialog, reinterpret_cast<SignonRun*>(lParam)->prompt);
    return FALSE; // the focus is set
  case WM_COMMAND: {
    auto* run = reinterpret_cast<SignonRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const int id = LOWORD(wParam);
    if (id == kSignonDefault && HIWORD(wParam) == BN_CLICKED) {
      // The password field follows the check box, as Init set it for the starting state.
      EnableWindow(GetDlgItem(dialog, kSignonPassword), !DefaultChecked(dialog));
    } else if ((id == IDOK || id == IDCANCEL) && run) {
      Finish(dialog, *run, id);
    }
    return TRUE;
  }
  default: return FALSE;
  }
}

} // namespace

bool PromptForCredentials(HWND owner, const CredentialPrompt& prompt, Credentials& answer) {
  const DialogBytes bytes = Layout(prompt);
  SignonRun run{prompt, answer};
  const INT_PTR result =
      DialogBoxIndirectParamW(Module(), bytes.Template(), owner, SignonProc, reinterpret_cast<LPARAM>(&run));
  // Both -1 and 0 count as failure here. Any other result is the button id given to EndDialog, so
  // only OK returns true.
  if (result == -1 || result == 0) {
    detail::ReportError(L"the sign-on dialog could not be shown (error " + std::to_wstring(GetLastError()) +
                        L")");
    return false;
  }
  return result == IDOK;
}

} // namespace zel::fw::win32
