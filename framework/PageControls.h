#pragma once
// The state of a property page's controls, kept apart from any toolkit: what each control holds
// (text, list entries with their check marks and item data, the current selection, the progress
// bar), made from the page's dialog template when the page's window is created. The page's code
// reads and changes it through the control classes of Controls.h; a back end shows it and feeds
// the user's changes back. One listener hears of every change, naming the control.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/DialogTemplate.h"
#include "framework/ProgressBar.h"

namespace zel::fw::detail {

struct ListEntry {
  std::wstring text;
  bool checked = false;
  std::uintptr_t data = 0;
};

struct ControlState {
  ControlTemplate spec; // kind, flags and place, as the template gives them
  std::wstring text;    // label, edit, button or group text
  std::vector<ListEntry> entries;
  int selection = -1; // current entry of a list, -1 for none
  int textLimit = 0;  // 0: the platform's default
  bool bothScrollBars = false;
  ProgressBar bar;
};

class PageControls {
public:
  explicit PageControls(const DialogTemplate& dialog);

  const DialogTemplate& Template() const { return template_; }
  // The page's own window text (the caption of the sheet while the page is active).
  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title);

  // The control with `id`, null when the template has none. Every control with an id, in
  // template order.
  ControlState* Find(std::uint32_t id);
  const ControlState* Find(std::uint32_t id) const;
  std::vector<const ControlState*> Addressed() const;

  // Changes; each tells the listener. A call on a control that does not exist or is of the wrong
  // kind changes nothing and returns the platform's error value (-1 for an index, false).
  bool SetText(std::uint32_t id, const std::wstring& text);
  // Adds an entry to a list box or check list: at the end, or at its place in a sorted list
  // (ordinal, case ignored, as the platform sorts). Returns its index or -1.
  int AddEntry(std::uint32_t id, const std::wstring& text);
  bool ResetContent(std::uint32_t id);
  bool SetCheck(std::uint32_t id, int index, bool checked);
  bool SetItemData(std::uint32_t id, int index, std::uintptr_t data);
  bool SetSelection(std::uint32_t id, int index); // -1 clears it
  bool SetTextLimit(std::uint32_t id, int limit);
  bool ShowBothScrollBars(std::uint32_t id);
  bool SetProgressRange(std::uint32_t id, int low, int high);
  bool SetProgressStep(std::uint32_t id, int step);
  bool StepProgress(std::uint32_t id);

  // The entry `index` of list `id`, or null.
  const ListEntry* Entry(std::uint32_t id, int index) const;

  // Told of every change with the control's id (0 for the page's title).
  void SetListener(std::function<void(std::uint32_t)> listener) { listener_ = std::move(listener); }

private:
  ControlState* List(std::uint32_t id);
  ControlState* Kind(std::uint32_t id, ControlKind kind);
  void Changed(std::uint32_t id);

  DialogTemplate template_;
  std::wstring title_;
  std::vector<ControlState> controls_;
  std::function<void(std::uint32_t)> listener_;
};

// "label", "edit", ... and the id: how transcripts and messages name a control ("checklist 1014").
std::wstring DescribeControl(const ControlState& control);

} // namespace zel::fw::detail
