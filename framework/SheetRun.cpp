#include "framework/SheetRun.h"

#include "framework/Backend.h"

namespace zel::fw::detail {

SheetRun::SheetRun(PropertySheet& sheet, SheetObserver& observer, Window& window)
    : sheet_(sheet), observer_(observer), window_(window) {
  sheet_.run_ = this;
}

SheetRun::~SheetRun() {
  for (PropertyPage* page : sheet_.pages_) page->controls_.reset();
  sheet_.run_ = nullptr;
}

bool SheetRun::Start() {
  sheet_.OnInitDialog();
  observer_.SheetCreated();
  if (!Activate(0, +1)) {
    ReportError(L"no page of the wizard \"" + sheet_.GetTitle() + L"\" accepted activation");
    Close(IDCANCEL);
  }
  return !closed_;
}

PropertyPage* SheetRun::Active() const {
  return active_ >= 0 ? sheet_.pages_[static_cast<std::size_t>(active_)] : nullptr;
}

std::wstring SheetRun::Caption() const {
  const PropertyPage* page = Active();
  if (page && page->controls_ && !page->controls_->Title().empty()) return page->controls_->Title();
  return sheet_.GetTitle();
}

bool SheetRun::IsVisible(WizardButton button) const {
  const unsigned flags = sheet_.buttons_;
  const bool finishShown = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  switch (button) {
  case WizardButton::kNext: return !finishShown;
  case WizardButton::kFinish: return finishShown;
  case WizardButton::kHelp:
    for (const PropertyPage* page : sheet_.pages_) {
      if (page->HasHelp()) return true;
    }
    return false;
  case WizardButton::kBack:
  case WizardButton::kCancel: return true;
  }
  return false;
}

bool SheetRun::IsEnabled(WizardButton button) const {
  if (closed_ || !IsVisible(button)) return false;
  const unsigned flags = sheet_.buttons_;
  switch (button) {
  case WizardButton::kBack: return (flags & PSWIZB_BACK) != 0;
  case WizardButton::kNext: return (flags & PSWIZB_NEXT) != 0;
  case WizardButton::kFinish: return (flags & PSWIZB_FINISH) != 0;
  case WizardButton::kCancel: return true;
  case WizardButton::kHelp: return Active() && Active()->HasHelp();
  }
  return false;
}

bool SheetRun::Press(WizardButton button) {
  if (!IsEnabled(button)) return false;
  PropertyPage& page = *Active();
  switch (button) {
  case WizardButton::kNext: Move(page.OnWizardNext(), +1); break;
  case WizardButton::kBack: Move(page.OnWizardBack(), -1); break;
  case WizardButton::kFinish:
    if (page.OnWizardFinish()) Close(ID_WIZFINISH);
    break;
  case WizardButton::kCancel:
    if (page.OnQueryCancel()) Close(IDCANCEL);
    break;
  case WizardButton::kHelp: page.OnHelp(); break;
  }
  return true;
}

// -1 keeps the page; 0 goes one page on in `direction`; anything else names a page's template.
void SheetRun::Move(int result, int direction) {
  if (closed_ || result == -1) return;
  const int target = result == 0 ? active_ + direction : IndexOfTemplate(static_cast<std::uint32_t>(result));
  if (target < 0 || target >= sheet_.GetPageCount()) return;
  if (!Active()->OnKillActive()) return;
  const int previous = active_;
  if (!Activate(target, direction)) {
    // No page on that side accepts: the old page stays, as it was.
    active_ = previous;
  }
}

int SheetRun::IndexOfTemplate(std::uint32_t templateId) const {
  for (int i = 0; i < sheet_.GetPageCount(); ++i) {
    if (sheet_.pages_[static_cast<std::size_t>(i)]->GetTemplateId() == templateId) return i;
  }
  return -1;
}

void SheetRun::EnsureWindow(PropertyPage& page) {
  if (page.controls_) return;
  DialogTemplate dialog;
  if (!resources::LoadDialog(page.GetTemplateId(), dialog)) {
    ReportError(L"the resource module has no dialog " + std::to_wstring(page.GetTemplateId()) +
                L"; its wizard page is shown empty");
    dialog.id = page.GetTemplateId();
  }
  page.controls_ = std::make_unique<PageControls>(dialog);
  page.controls_->SetListener([this, &page](std::uint32_t id) { observer_.ControlChanged(page, id); });
  observer_.PageCreated(page);
  page.OnInitDialog();
}

bool SheetRun::Activate(int index, int direction) {
  for (int i = index; i >= 0 && i < sheet_.GetPageCount(); i += direction) {
    PropertyPage& page = *sheet_.pages_[static_cast<std::size_t>(i)];
    active_ = i;
    EnsureWindow(page);
    if (closed_) return true; // the page closed the sheet while it was made
    if (page.OnSetActive()) {
      observer_.PageShown(page);
      return true;
    }
  }
  return false;
}

bool SheetRun::UserSetCheck(std::uint32_t id, int index, bool checked) {
  PropertyPage* page = Active();
  if (closed_ || !page) return false;
  PageControls& controls = *page->controls_;
  const ListEntry* entry = controls.Entry(id, index);
  if (!entry || entry->checked == checked || !controls.SetCheck(id, index, checked)) return false;
  controls.SetSelection(id, index);
  page->OnCheckChange(id, index);
  observer_.CheckChangeSent(*page, id, index);
  return true;
}

void SheetRun::UserSelect(std::uint32_t id, int index) {
  if (PropertyPage* page = Active(); page && !closed_) page->controls_->SetSelection(id, index);
}

void SheetRun::UserSetText(std::uint32_t id, const std::wstring& text) {
  if (PropertyPage* page = Active(); page && !closed_) page->controls_->SetText(id, text);
}

void SheetRun::RequestHelp() {
  if (PropertyPage* page = Active(); page && !closed_) page->OnHelp();
}

void SheetRun::ForceClose(int result) { Close(result); }

void SheetRun::Close(int result) {
  closed_ = true;
  result_ = result;
}

} // namespace zel::fw::detail
