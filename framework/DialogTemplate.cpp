#include "framework/DialogTemplate.h"

namespace zel::fw {

const ControlTemplate* DialogTemplate::Find(std::uint32_t controlId) const {
  for (const ControlTemplate& c : controls) {
    if (c.id == controlId) return &c;
  }
  return nullptr;
}

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
  case ControlKind::kLabel: return "label";
  case ControlKind::kEdit: return "edit";
  case ControlKind::kProgress: return "progress";
  case ControlKind::kListBox: return "listbox";
  case ControlKind::kCheckList: return "checklist";
  case ControlKind::kButton: return "button";
  case ControlKind::kGroup: return "group";
  }
  return "?";
}

} // namespace zel::fw
