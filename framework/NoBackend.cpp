#include "framework/Answers.h"
#include "framework/Backend.h"

// The back end of a process that has neither a display nor a response file: every window it is
// asked for is refused with an explanation on standard error, so that an unattended run ends
// instead of waiting for a user.
namespace zel::fw::detail {
namespace {

// How a user gets the window shown: what this build's window back end needs, or a response file.
std::wstring HowTo() {
  return std::wstring(L"a window needs ") + WindowSystemNeeded() +
         L" or a response file (ZELINPLG_RESPONSES)";
}

class RefusedProgress : public ProgressWindow::Impl {
public:
  explicit RefusedProgress(std::uint32_t templateId) : templateId_(templateId) {}
  std::wstring Describe() const override { return L"dialog " + std::to_wstring(templateId_); }
  bool IsCreated() const override { return false; }
  void SetRange(int, int) override {}
  void SetStep(int) override {}
  void StepIt() override {}
  void SetText(const std::wstring&) override {}
  void CenterWindow() override {}

private:
  std::uint32_t templateId_;
};

class NoBackend : public BackendImpl {
public:
  Answer ShowMessageBox(Window*, const std::wstring& text, const std::wstring& title,
                        Buttons buttons) override {
    const Answer answer = DefaultAnswer(buttons);
    ReportError(std::wstring(L"cannot show the message box \"") + title + L"\": " + HowTo() +
                L"; answering " + AnswerName(answer) + L". Its text: " + text);
    return answer;
  }

  bool PromptForCredentials(Window*, const CredentialPrompt& prompt, Credentials&) override {
    ReportError(L"cannot show the sign-on dialog for " + prompt.systemName + L": " + HowTo() +
                L"; cancelling it");
    return false;
  }

  std::unique_ptr<ProgressWindow::Impl> CreateProgress(const ProgressRequest& request) override {
    ReportError(L"cannot show dialog " + std::to_wstring(request.templateId) + L": " + HowTo());
    return std::make_unique<RefusedProgress>(request.templateId);
  }

  // No page's code runs: the sheet is closed as cancelled before its window would be made.
  int RunSheet(PropertySheet& sheet) override {
    ReportError(L"cannot show the wizard \"" + sheet.GetTitle() + L"\": " + HowTo() + L"; it is cancelled");
    return IDCANCEL;
  }

  bool ShowHelp(Window*, const HelpRequest& request) override {
    ReportError(L"cannot show help topic " + std::to_wstring(request.data) + L" of " + request.file + L": " +
                HowTo());
    return false;
  }
};

} // namespace

std::unique_ptr<BackendImpl> MakeNoBackend() { return std::make_unique<NoBackend>(); }

} // namespace zel::fw::detail
