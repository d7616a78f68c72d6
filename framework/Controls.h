#pragma once
// Controls of a property page, addressed by their id in the page's dialog template: a page binds a
// member to its control once the page's window exists (in OnInitDialog, as a data exchange binds
// it), e.g.
//   m_list.Attach(*this, IDC_PLUGIN_LIST);
// Until then, or when the template has no such control of that kind, every call returns the
// platform's error value (LB_ERR, -1, for an index or count; 0 or an empty text otherwise) and
// changes nothing.
#include <cstdint>
#include <string>

namespace zel::fw {

class PropertyPage;
namespace detail {
class PageControls;
}

inline constexpr int LB_ERR = -1;

class Control {
public:
  virtual ~Control() = default;
  // Binds this object to control `id` of `page`'s window (the window must exist).
  void Attach(PropertyPage& page, std::uint32_t id);
  std::uint32_t GetDlgCtrlID() const { return id_; }
  bool IsAttached() const;

  void SetWindowText(const std::wstring& text);
  std::wstring GetWindowText() const;

protected:
  detail::PageControls* Controls() const;

private:
  PropertyPage* page_ = nullptr;
  std::uint32_t id_ = 0;
};

// A list box (and the base of the check list): entries with a text and a number each.
class ListBox : public Control {
public:
  // Adds an entry (at its sorted place when the template says "sorted"); its index or LB_ERR.
  int AddString(const std::wstring& text);
  int GetCount() const;
  std::wstring GetText(int index) const;
  void ResetContent();
  // The current entry, LB_ERR when none is current.
  int GetCurSel() const;
  int SetCurSel(int index);
  std::uintptr_t GetItemData(int index) const;
  int SetItemData(int index, std::uintptr_t data);
};

// A list box whose entries have a check box each. A change of a check box by the user is sent to
// the page's OnCheckChange with the entry's index; SetCheck from the code sends nothing.
class CheckListBox : public ListBox {
public:
  // 1 checked, 0 unchecked; LB_ERR for an index out of range.
  int GetCheck(int index) const;
  void SetCheck(int index, int check);
};

// An edit control: one line (optionally masked), or a multi-line report box.
class Edit : public Control {
public:
  // The most characters the user may type; text set by the code is not cut.
  void SetLimitText(int limit);
  // Shows both scroll bars whether or not the text needs them.
  void ShowBothScrollBars();
};

class ProgressCtrl : public Control {
public:
  void SetRange(int low, int high);
  void SetStep(int step);
  void StepIt();
  int GetPos() const;
};

} // namespace zel::fw
