// The framework's modal dialogs (message boxes and the credential prompt), handed to the back end.
#include "framework/Backend.h"
#include "platform/Secret.h"

namespace zel::fw {

Answer MessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                  Buttons buttons) {
  return detail::ActiveBackend().ShowMessageBox(owner, text, title, buttons);
}

Credentials::~Credentials() { platform::Wipe(password); }

bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt, Credentials& answer) {
  platform::Wipe(answer.password);
  answer.user.clear();
  answer.useDefaultPassword = false;
  return detail::ActiveBackend().PromptForCredentials(owner, prompt, answer);
}

std::wstring DescribeOwner(const Window* owner) {
  return owner ? owner->Describe() : std::wstring(L"desktop");
}

} // namespace zel::fw
