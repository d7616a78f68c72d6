#include "framework/Backend.h"

namespace zel::fw::detail {

std::wstring ProgressProblem(const ProgressRequest& request) {
  const std::wstring dialog = L"dialog " + std::to_wstring(request.templateId);
  if (!request.dialog) return L"the resource module has no " + dialog;
  const ControlTemplate* bar = request.dialog->Find(request.barId);
  if (!bar || bar->kind != ControlKind::kProgress) {
    return dialog + L" has no progress bar " + std::to_wstring(request.barId);
  }
  if (request.textId != 0 && !request.dialog->Find(request.textId)) {
    return dialog + L" has no control " + std::to_wstring(request.textId);
  }
  return {};
}

} // namespace zel::fw::detail
