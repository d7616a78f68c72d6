#include "framework/Controls.h"

#include "framework/PageControls.h"
#include "framework/PropertySheet.h"

namespace zel::fw {

void Control::Attach(PropertyPage& page, std::uint32_t id) {
  page_ = &page;
  id_ = id;
}

bool Control::IsAttached() const {
  const detail::PageControls* controls = Controls();
  return controls && controls->Find(id_);
}

// Through the page each time: the page's window (and so its controls) may be made after Attach
// and is destroyed when the sheet closes.
detail::PageControls* Control::Controls() const { return page_ ? page_->controls_.get() : nullptr; }

void Control::SetWindowText(const std::wstring& text) {
  if (detail::PageControls* c = Controls()) c->SetText(id_, text);
}

std::wstring Control::GetWindowText() const {
  const detail::PageControls* c = Controls();
  const detail::ControlState* state = c ? c->Find(id_) : nullptr;
  return state ? state->text : std::wstring();
}

// ---------------------------------------------------------------------------------------------
int ListBox::AddString(const std::wstring& text) {
  detail::PageControls* c = Controls();
  return c ? c->AddEntry(GetDlgCtrlID(), text) : LB_ERR;
}

int ListBox::GetCount() const {
  const detail::PageControls* c = Controls();
  const detail::ControlState* state = c ? c->Find(GetDlgCtrlID()) : nullptr;
  if (!state || (state->spec.kind != ControlKind::kListBox && state->spec.kind != ControlKind::kCheckList))
    return LB_ERR;
  return static_cast<int>(state->entries.size());
}

std::wstring ListBox::GetText(int index) const {
  const detail::PageControls* c = Controls();
  const detail::ListEntry* entry = c ? c->Entry(GetDlgCtrlID(), index) : nullptr;
  return entry ? entry->text : std::wstring();
}

void ListBox::ResetContent() {
  if (detail::PageControls* c = Controls()) c->ResetContent(GetDlgCtrlID());
}

int ListBox::GetCurSel() const {
  const detail::PageControls* c = Controls();
  const detail::ControlState* state = c ? c->Find(GetDlgCtrlID()) : nullptr;
  return state ? state->selection : LB_ERR;
}

int ListBox::SetCurSel(int index) {
  detail::PageControls* c = Controls();
  return c && c->SetSelection(GetDlgCtrlID(), index) ? index : LB_ERR;
}

std::uintptr_t ListBox::GetItemData(int index) const {
  const detail::PageControls* c = Controls();
  const detail::ListEntry* entry = c ? c->Entry(GetDlgCtrlID(), index) : nullptr;
  return entry ? entry->data : static_cast<std::uintptr_t>(LB_ERR);
}

int ListBox::SetItemData(int index, std::uintptr_t data) {
  detail::PageControls* c = Controls();
  return c && c->SetItemData(GetDlgCtrlID(), index, data) ? 0 : LB_ERR;
}

// ---------------------------------------------------------------------------------------------
int CheckListBox::GetCheck(int index) const {
  const detail::PageControls* c = Controls();
  const detail::ControlState* state = c ? c->Find(GetDlgCtrlID()) : nullptr;
  const detail::ListEntry* entry = c ? c->Entry(GetDlgCtrlID(), index) : nullptr;
  if (!entry || state->spec.kind != ControlKind::kCheckList) return LB_ERR;
  return entry->checked ? 1 : 0;
}

void CheckListBox::SetCheck(int index, int check) {
  if (detail::PageControls* c = Controls()) c->SetCheck(GetDlgCtrlID(), index, check != 0);
}

// ---------------------------------------------------------------------------------------------
void Edit::SetLimitText(int limit) {
  if (detail::PageControls* c = Controls()) c->SetTextLimit(GetDlgCtrlID(), limit);
}

void Edit::ShowBothScrollBars() {
  if (detail::PageControls* c = Controls()) c->ShowBothScrollBars(GetDlgCtrlID());
}

// ---------------------------------------------------------------------------------------------
void ProgressCtrl::SetRange(int low, int high) {
  if (detail::PageControls* c = Controls()) c->SetProgressRange(GetDlgCtrlID(), low, high);
}

void ProgressCtrl::SetStep(int step) {
  if (detail::PageControls* c = Controls()) c->SetProgressStep(GetDlgCtrlID(), step);
}

void ProgressCtrl::StepIt() {
  if (detail::PageControls* c = Controls()) c->StepProgress(GetDlgCtrlID());
}

int ProgressCtrl::GetPos() const {
  const detail::PageControls* c = Controls();
  const detail::ControlState* state = c ? c->Find(GetDlgCtrlID()) : nullptr;
  return state && state->spec.kind == ControlKind::kProgress ? state->bar.Position() : 0;
}

} // namespace zel::fw
