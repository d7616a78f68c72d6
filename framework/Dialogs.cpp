// The framework's modal dialogs (message boxes, the credential prompt and property sheets), handed to
// the active back end. The back ends themselves call nothing here, so that choosing one and
// using it go one way.
#include "framework/Backend.h"
#include "framework/PropertySheet.h"
#include "platform/Secret.h"

namespace zel::fw {

Answer MessageBox(Window* owner, const std::wstring& text, const std::wstring& title, Buttons buttons) {
  return detail::ActiveBackend().ShowMessageBox(owner, text, title, buttons);
}

Credentials::~Credentials() { platform::Wipe(password); }

bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt, Credentials& answer) {
  platform::Wipe(answer.password);
  answer.user.clear();
  answer.useDefaultPassword = false;
  return detail::ActiveBackend().PromptForCredentials(owner, prompt, answer);
}

int PropertySheet::DoModal() {
  // Nothing to show: no window is made and no back end is asked.
  if (pages_.empty() || run_) return IDCANCEL;
  return detail::ActiveBackend().RunSheet(*this);
}

} // namespace zel::fw
