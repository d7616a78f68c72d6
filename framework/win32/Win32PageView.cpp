/*
 * Brings a page's native controls into line with the framework's ControlState. ShowControl picks a
 * routine by control kind, and most routines read the control first and send a change only where
 * it differs. List contents are compared entry by entry through EntriesDiffer and rebuilt whole
 * when the count or any text differs. Checks and selection are then set item by item.
 * SetUpControls has to run first so that check lists have their check boxes and their column.
 */
#include "framework/win32/Win32PageView.h"

#include <vector>

#include "framework/win32/Win32Backend.h"

namespace zel::fw::win32 {
namespace {

HWND Item(HWND page, const detail::ControlState& control) {
  return GetDlgItem(page, static_cast<int>(control.spec.id));
}

std::wstring ListViewText(HWND list, int index) {
  std::vector<wchar_t> buffer(1024);
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  const auto length =
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  // LVM_GETITEMTEXTW returns the number of characters it copied into the buffer, and that number
  // sizes the string.
  return std::wstring(buffer.data(), static_cast<std::size_t>(length));
}

std::wstring ListBoxText(HWND list, int index) {
  const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXTLEN returns LB_ERR, which is negative, for an index out of range; that reads as
  // empty text.
  if (length < 0) return {};
  // The extra character is room for the null that LB_GETTEXT writes; the string is trimmed back
  // after the call.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void SetText(HWND control, const std::wstring& text) {
  // Comparing first means an unchanged text sends no WM_SETTEXT, so an edit raises no EN_CHANGE
  // for it.
  if (WindowText(control) != text) SetWindowTextW(control, text.c_str());
}

void ShowListView(HWND list, const detail::ControlState& c) {
  if (EntriesDiffer(GetParent(list), c)) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<wchar_t*>(c.entries[i].text.c_str());
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
    // State image 1 is the empty box and 2 the checked one. For example, a checked entry 3 with
    // selection 3 wants image 2 plus the selected and focused bits.
    item.state = INDEXTOSTATEIMAGEMASK(c.entries[i].checked ? 2 : 1);
    if (static_cast<int>(i) == c.selection) item.state |= LVIS_SELECTED | LVIS_FOCUSED;
    // LVM_GETITEMSTATE returns only the bits named in the mask, so the result compares directly
    // with the wanted state.
    const UINT now = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, i, item.stateMask));
    if (now != item.state) SendMessageW(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
  }
}

void ShowListBox(HWND list, const detail::ControlState& c) {
  if (EntriesDiffer(GetParent(list), c)) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const detail::ListEntry& e : c.entries) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    }
  }
  // A selection of -1 becomes WPARAM -1, which makes LB_SETCURSEL clear the selection.
  if (SendMessageW(list, LB_GETCURSEL, 0, 0) != c.selection) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
  }
}

void ShowEdit(HWND edit, const detail::ControlState& c) {
  // A limit of zero or below leaves the edit's current limit as it is.
  if (c.textLimit > 0) SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(c.textLimit), 0);
  SetText(edit, c.text);
  if (c.bothScrollBars) ShowScrollBar(edit, SB_BOTH, TRUE);
}

} // namespace

void SetUpControls(HWND page, const detail::PageControls& controls) {
  for (const detail::ControlState* c : controls.Addressed()) {
    if (c->spec.kind != ControlKind::kCheckList) continue;
    HWND list = Item(page, *c);
    const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    RECT client{};
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // The column spans the client width minus a vertical scroll bar, so it still fits once the
    // list needs that bar.
    column.cx = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  }
}

bool EntriesDiffer(HWND page, const detail::ControlState& c) {
  HWND list = Item(page, c);
  const bool listView = c.spec.kind == ControlKind::kCheckList;
  // Check lists are list views and are counted with LVM_GETITEMCOUNT; all other lists are list
  // boxes.
  const auto count = SendMessageW(list, listView ? LVM_GETITEMCOUNT : LB_GETCOUNT, 0, 0);
  if (count != static_cast<LRESULT>(c.entries.size())) return true;
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    const int index = static_cast<int>(i);
    if ((listView ? ListViewText(list, index) : ListBoxText(list, index)) != c.entries[i].text) return true;
  }
  return false;
}

void ShowControl(HWND page, const detail::ControlState& c) {
  HWND control = Item(page, c);
  // A control with no window on the page is skipped.
  if (!control) return;
  switch (c.spec.kind) {
  case ControlKind::kCheckList: ShowListView(control, c); break;
  case ControlKind::kListBox: ShowListBox(control, c); break;
  case ControlKind::kEdit: ShowEdit(control, c); break;
  case ControlKind::kProgress:
    // PBM_SETRANGE32 takes the low end in wParam and the high end in lParam.
    SendMessageW(control, PBM_SETRANGE32, static_cast<WPARAM>(c.bar.Low()), c.bar.High());
    SendMessageW(control, PBM_SETPOS, static_cast<WPARAM>(c.bar.Position()), 0);
    break;
  case ControlKind::kLabel:
  case ControlKind::kButton:
  case ControlKind::kGroup: SetText(control, c.text); break;
  }
}

int CheckOf(UINT state) {
  // The state image index sits in bits 12 to 15. For example, 0x2000 shifted right by 12 gives 2,
  // which means checked.
  switch ((state & LVIS_STATEIMAGEMASK) >> 12) {
  case 1: return 0;
  case 2: return 1;
  default: return -1;
  }
}

} // namespace zel::fw::win32
