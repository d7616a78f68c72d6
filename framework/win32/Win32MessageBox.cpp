/*
 * Maps the framework's button sets to MessageBoxW types and maps the pressed button back to an
 * Answer. When the box fails, or returns a button the set does not offer, the set's default answer
 * is used instead.
 */
#include "framework/Answers.h"
#include "framework/win32/Win32Backend.h"

namespace zel::fw::win32 {
namespace {

UINT TypeOf(Buttons buttons) {
  switch (buttons) {
  case Buttons::kOk: return MB_OK;
  case Buttons::kYesNo: return MB_YESNO;
  case Buttons::kRetryCancel: return MB_RETRYCANCEL;
  }
  // Reached only for a value outside the three listed enumerators; such a value gets a plain OK
  // box.
  return MB_OK;
}

bool AnswerOf(int result, Answer& answer) {
  switch (result) {
  case IDOK: answer = Answer::kOk; return true;
  case IDCANCEL: answer = Answer::kCancel; return true;
  case IDYES: answer = Answer::kYes; return true;
  case IDNO: answer = Answer::kNo; return true;
  case IDRETRY: answer = Answer::kRetry; return true;
  default: return false;
  }
}

} // namespace

Answer ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, Buttons buttons) {
  // Without an owner the box would go behind the tool's other windows: it is task-modal then.
  const UINT type = TypeOf(buttons) | MB_SETFOREGROUND | (owner ? 0u : MB_TASKMODAL);
  const int result = MessageBoxW(owner, text.c_str(), title.c_str(), type);
  // The answer starts as the default, so a failure (result 0) returns it after the error is
  // reported.
  Answer answer = DefaultAnswer(buttons);
  if (result == 0) {
    detail::ReportError(L"the message box \"" + title + L"\" could not be shown (error " +
                        std::to_wstring(GetLastError()) + L")");
  } else if (!AnswerOf(result, answer) || !Offers(buttons, answer)) {
    answer = DefaultAnswer(buttons);
  }
  return answer;
}

} // namespace zel::fw::win32
