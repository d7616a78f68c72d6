#include "framework/PropertySheet.h"

#include "framework/Backend.h"
#include "framework/SheetRun.h"
#include "platform/Text.h"

namespace zel::fw {
namespace {

struct NamedButton {
  WizardButton button;
  const wchar_t* name;
};
constexpr NamedButton kButtonNames[] = {
    {WizardButton::kBack, L"back"},     {WizardButton::kNext, L"next"}, {WizardButton::kFinish, L"finish"},
    {WizardButton::kCancel, L"cancel"}, {WizardButton::kHelp, L"help"},
};

} // namespace

const wchar_t* WizardButtonName(WizardButton button) {
  for (const NamedButton& n : kButtonNames) {
    if (n.button == button) return n.name;
  }
  return L"?";
}

bool ParseWizardButton(const std::wstring& name, WizardButton& button) {
  for (const NamedButton& n : kButtonNames) {
    if (text::EqualsNoCase(name, n.name)) {
      button = n.button;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
PropertyPage::PropertyPage(std::uint32_t templateId) : templateId_(templateId) {}

PropertyPage::~PropertyPage() = default;

void PropertyPage::SetWindowText(const std::wstring& text) {
  if (controls_) controls_->SetTitle(text);
}

std::wstring PropertyPage::GetWindowText() const { return controls_ ? controls_->Title() : std::wstring(); }

void PropertyPage::SetDlgItemText(std::uint32_t id, const std::wstring& text) {
  if (controls_) controls_->SetText(id, text);
}

std::wstring PropertyPage::GetDlgItemText(std::uint32_t id) const {
  const detail::ControlState* c = controls_ ? controls_->Find(id) : nullptr;
  return c ? c->text : std::wstring();
}

Window* PropertyPage::AsWindow() const { return sheet_ ? sheet_->AsWindow() : kDesktop; }

// ---------------------------------------------------------------------------------------------
PropertySheet::PropertySheet(std::wstring title, Window* parent)
    : title_(std::move(title)), parent_(parent) {}

PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  pages_.push_back(page);
}

PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

PropertyPage* PropertySheet::GetActivePage() const { return run_ ? run_->Active() : nullptr; }

int PropertySheet::GetActiveIndex() const { return run_ ? run_->ActiveIndex() : -1; }

void PropertySheet::SetWizardButtons(unsigned flags) {
  buttons_ = flags;
  if (run_) run_->ButtonsChanged();
}

void PropertySheet::SetRightToLeft(bool rightToLeft) {
  rightToLeft_ = rightToLeft;
  if (run_) run_->DirectionChanged();
}

Window* PropertySheet::AsWindow() const { return run_ ? &run_->SheetWindow() : kDesktop; }

} // namespace zel::fw
