#pragma once
// A dialog template as the framework hands it to its back ends: the window's title and size and
// its controls by id, read from the current resource module (fw::resources::LoadDialog).
#include <cstdint>
#include <string>
#include <vector>

namespace zel::fw {

enum class ControlKind { kLabel, kEdit, kProgress, kListBox, kCheckList, kButton, kGroup };

inline constexpr std::uint32_t kNoControlId = 0xFFFFFFFFu; // a label the code never addresses

struct ControlTemplate {
  std::uint32_t id = kNoControlId;
  ControlKind kind = ControlKind::kLabel;
  std::wstring text;
  int x = 0, y = 0, width = 0, height = 0; // dialog units
  bool readOnly = false;
  bool multiLine = false;
  bool verticalScroll = false;
  bool horizontalScroll = false;
  bool sorted = false;
  bool password = false; // an edit whose text is shown masked
};

struct DialogTemplate {
  std::uint32_t id = 0;
  std::wstring title;
  int width = 0, height = 0; // dialog units
  std::vector<ControlTemplate> controls;

  // The control with `controlId`, or null.
  const ControlTemplate* Find(std::uint32_t controlId) const;
};

// The lower-case name of a kind as the dialog sources spell it ("label", "checklist", ...).
const char* ControlKindName(ControlKind kind);

} // namespace zel::fw
