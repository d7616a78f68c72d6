#pragma once
// In-memory dialog templates (the extended form, DLGTEMPLATEEX) made from the framework's dialog
// templates, so that the pages and windows the Qt back end lays out from the resource library are
// the same ones the dialog manager creates here: CreateDialogIndirectParamW, DialogBoxIndirectParamW
// and property pages with PSP_DLGINDIRECT take the bytes as they are.
#include "framework/win32/WindowsApi.h"

#include <cstdint>
#include <string>
#include <vector>

#include "framework/DialogTemplate.h"

namespace zel::fw::win32 {

// One control as the dialog manager creates it: a window class by name, a text, styles and a
// place in dialog units.
struct DialogItem {
  std::wstring className;
  std::wstring text;
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD id = static_cast<DWORD>(-1);
  short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogFrame {
  std::wstring title;
  DWORD style = 0;
  DWORD exStyle = 0;
  short cx = 0, cy = 0;
};

// The bytes of a DLGTEMPLATEEX with `items`, in the dialog font (8 point "MS Shell Dlg"), aligned
// as the dialog manager reads them. The vector's storage is DWORD-aligned, as a template must be.
class DialogBytes {
public:
  DialogBytes(const DialogFrame& frame, const std::vector<DialogItem>& items);
  const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
  std::size_t Size() const { return words_.size() * sizeof(DWORD); }
  // Changes the window's extended style in place (a template already handed out sees it).
  void SetExStyle(DWORD exStyle) { words_[2] = exStyle; }
  DWORD ExStyle() const { return words_[2]; }

private:
  std::vector<DWORD> words_;
};

// The control a framework template's control becomes: class, styles and flags (read-only,
// password, multi-line, scroll bars). List boxes are never sorted by the control: the framework
// keeps their entries in order (sorted where the template says so). A check list is a list view
// with check boxes.
DialogItem ItemOf(const ControlTemplate& control);

// The bytes of `dialog` with all its controls, the window itself having `style` and `exStyle`.
DialogBytes BytesOf(const DialogTemplate& dialog, DWORD style, DWORD exStyle);

} // namespace zel::fw::win32
