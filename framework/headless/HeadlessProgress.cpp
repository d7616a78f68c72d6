#include "framework/ProgressBar.h"
#include "framework/headless/HeadlessBackend.h"

namespace zel::fw::headless {
namespace {

// Records every request as a line "progress <template> ..." so that a test can follow the bar.
class HeadlessProgress : public ProgressWindow::Impl {
public:
  HeadlessProgress(Transcript& transcript, const detail::ProgressRequest& request)
      : transcript_(transcript), head_(L"progress " + std::to_wstring(request.templateId)),
        templateId_(request.templateId) {
    transcript_.Record(head_ + L" open");
    transcript_.Field(L"owner", DescribeOwner(request.owner));
    const std::wstring problem = detail::ProgressProblem(request);
    if (!problem.empty()) {
      transcript_.Field(L"error", problem);
      detail::ReportError(L"cannot create " + Describe() + L": " + problem);
      return;
    }
    transcript_.Field(L"title", request.dialog->title);
    created_ = true;
  }

  ~HeadlessProgress() override {
    if (created_) transcript_.Record(head_ + L" close");
  }

  std::wstring Describe() const override { return L"dialog " + std::to_wstring(templateId_); }
  bool IsCreated() const override { return created_; }

  void SetRange(int low, int high) override {
    if (!created_) return;
    bar_.SetRange(low, high);
    transcript_.Record(head_ + L" range " + std::to_wstring(low) + L" " + std::to_wstring(high));
  }

  void SetStep(int step) override {
    if (!created_) return;
    bar_.SetStep(step);
    transcript_.Record(head_ + L" step " + std::to_wstring(step));
  }

  void StepIt() override {
    if (!created_) return;
    bar_.StepIt();
    transcript_.Record(head_ + L" stepit position " + std::to_wstring(bar_.Position()));
  }

  void SetText(const std::wstring& text) override {
    if (!created_) return;
    transcript_.Record(head_ + L" text");
    transcript_.Field(L"text", text);
  }

  void CenterWindow() override {
    if (created_) transcript_.Record(head_ + L" center");
  }

private:
  Transcript& transcript_;
  std::wstring head_;
  std::uint32_t templateId_;
  bool created_ = false;
  ProgressBar bar_;
};

} // namespace

std::unique_ptr<ProgressWindow::Impl> MakeHeadlessProgress(Transcript& transcript,
                                                           const detail::ProgressRequest& request) {
  return std::make_unique<HeadlessProgress>(transcript, request);
}

} // namespace zel::fw::headless
