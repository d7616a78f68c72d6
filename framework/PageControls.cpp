#include "framework/PageControls.h"

#include <algorithm>

#include "platform/Text.h"

namespace zel::fw::detail {

PageControls::PageControls(const DialogTemplate& dialog) : template_(dialog), title_(dialog.title) {
  for (const ControlTemplate& c : dialog.controls) {
    ControlState state;
    state.spec = c;
    state.text = c.text;
    controls_.push_back(std::move(state));
  }
}

void PageControls::SetTitle(const std::wstring& title) {
  title_ = title;
  Changed(0);
}

ControlState* PageControls::Find(std::uint32_t id) {
  if (id == kNoControlId) return nullptr;
  for (ControlState& c : controls_) {
    if (c.spec.id == id) return &c;
  }
  return nullptr;
}

const ControlState* PageControls::Find(std::uint32_t id) const {
  return const_cast<PageControls*>(this)->Find(id);
}

std::vector<const ControlState*> PageControls::Addressed() const {
  std::vector<const ControlState*> addressed;
  for (const ControlState& c : controls_) {
    if (c.spec.id != kNoControlId) addressed.push_back(&c);
  }
  return addressed;
}

ControlState* PageControls::List(std::uint32_t id) {
  ControlState* c = Find(id);
  if (!c) return nullptr;
  return c->spec.kind == ControlKind::kListBox || c->spec.kind == ControlKind::kCheckList ? c : nullptr;
}

ControlState* PageControls::Kind(std::uint32_t id, ControlKind kind) {
  ControlState* c = Find(id);
  return c && c->spec.kind == kind ? c : nullptr;
}

void PageControls::Changed(std::uint32_t id) {
  if (listener_) listener_(id);
}

bool PageControls::SetText(std::uint32_t id, const std::wstring& text) {
  ControlState* c = Find(id);
  if (!c) return false;
  c->text = text;
  Changed(id);
  return true;
}

int PageControls::AddEntry(std::uint32_t id, const std::wstring& text) {
  ControlState* c = List(id);
  if (!c) return -1;
  auto at = c->entries.end();
  if (c->spec.sorted) {
    // After the entries that sort equal, as the platform's list box inserts.
    at = std::upper_bound(
        c->entries.begin(), c->entries.end(), text,
        [](const std::wstring& t, const ListEntry& e) { return text::CompareNoCase(t, e.text) < 0; });
  }
  const int index = static_cast<int>(at - c->entries.begin());
  c->entries.insert(at, ListEntry{text});
  // The selection stays on its entry.
  if (c->selection >= index) ++c->selection;
  Changed(id);
  return index;
}

bool PageControls::ResetContent(std::uint32_t id) {
  ControlState* c = List(id);
  if (!c) return false;
  c->entries.clear();
  c->selection = -1;
  Changed(id);
  return true;
}

bool PageControls::SetCheck(std::uint32_t id, int index, bool checked) {
  ControlState* c = Kind(id, ControlKind::kCheckList);
  if (!c || index < 0 || index >= static_cast<int>(c->entries.size())) return false;
  c->entries[static_cast<std::size_t>(index)].checked = checked;
  Changed(id);
  return true;
}

bool PageControls::SetItemData(std::uint32_t id, int index, std::uintptr_t data) {
  ControlState* c = List(id);
  if (!c || index < 0 || index >= static_cast<int>(c->entries.size())) return false;
  c->entries[static_cast<std::size_t>(index)].data = data;
  return true;
}

bool PageControls::SetSelection(std::uint32_t id, int index) {
  ControlState* c = List(id);
  if (!c || index < -1 || index >= static_cast<int>(c->entries.size())) return false;
  c->selection = index;
  Changed(id);
  return true;
}

bool PageControls::SetTextLimit(std::uint32_t id, int limit) {
  ControlState* c = Kind(id, ControlKind::kEdit);
  if (!c) return false;
  c->textLimit = std::max(limit, 0);
  return true;
}

bool PageControls::ShowBothScrollBars(std::uint32_t id) {
  ControlState* c = Find(id);
  if (!c) return false;
  c->bothScrollBars = true;
  Changed(id);
  return true;
}

bool PageControls::SetProgressRange(std::uint32_t id, int low, int high) {
  ControlState* c = Kind(id, ControlKind::kProgress);
  if (!c) return false;
  c->bar.SetRange(low, high);
  Changed(id);
  return true;
}

bool PageControls::SetProgressStep(std::uint32_t id, int step) {
  ControlState* c = Kind(id, ControlKind::kProgress);
  if (!c) return false;
  c->bar.SetStep(step);
  return true;
}

bool PageControls::StepProgress(std::uint32_t id) {
  ControlState* c = Kind(id, ControlKind::kProgress);
  if (!c) return false;
  c->bar.StepIt();
  Changed(id);
  return true;
}

const ListEntry* PageControls::Entry(std::uint32_t id, int index) const {
  const ControlState* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->entries.size())) return nullptr;
  return &c->entries[static_cast<std::size_t>(index)];
}

std::wstring DescribeControl(const ControlState& control) {
  const std::string kind = ControlKindName(control.spec.kind);
  return std::wstring(kind.begin(), kind.end()) + L" " + std::to_wstring(control.spec.id);
}

} // namespace zel::fw::detail
