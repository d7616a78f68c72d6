#include "framework/Backend.h"

namespace zel::fw {

ProgressWindow::ProgressWindow(std::uint32_t templateId, std::uint32_t barId, std::uint32_t textId,
                               Window* owner) {
  DialogTemplate dialog;
  detail::ProgressRequest request;
  request.templateId = templateId;
  request.barId = barId;
  request.textId = textId;
  request.owner = owner;
  if (resources::LoadDialog(templateId, dialog)) request.dialog = &dialog;
  impl_ = detail::ActiveBackend().CreateProgress(request);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::SetRange(int low, int high) { impl_->SetRange(low, high); }
void ProgressWindow::SetStep(int step) { impl_->SetStep(step); }
void ProgressWindow::StepIt() { impl_->StepIt(); }
void ProgressWindow::SetText(const std::wstring& text) { impl_->SetText(text); }
void ProgressWindow::CenterWindow() { impl_->CenterWindow(); }
bool ProgressWindow::IsCreated() const { return impl_->IsCreated(); }
Window* ProgressWindow::AsWindow() { return impl_.get(); }

} // namespace zel::fw
