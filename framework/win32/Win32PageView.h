#pragma once
// A property page's controls as windows: each shows the state the framework keeps for it
// (detail::ControlState). The check list is a list view with check boxes and one column.
#include "framework/win32/WindowsApi.h"

#include "framework/PageControls.h"

namespace zel::fw::win32 {

// Prepares the page's list views (check boxes, the one column) once its window exists.
void SetUpControls(HWND page, const detail::PageControls& controls);

// Whether showing `control` means replacing the entries of its list (not only checks and
// selection), which must not happen while the list is telling of one of its items.
bool EntriesDiffer(HWND page, const detail::ControlState& control);

// Makes control `control.spec.id` of `page` show `control`: text, entries, checks, selection,
// limits, scroll bars, the bar's range and position. Sends the notifications a control sends for
// such changes; the caller ignores them meanwhile.
void ShowControl(HWND page, const detail::ControlState& control);

// The check state of a list view entry from the state bits of a change (LVN_ITEMCHANGED): 1 or 0,
// or -1 when the bits carry no check box (an entry being inserted).
int CheckOf(UINT state);

} // namespace zel::fw::win32
