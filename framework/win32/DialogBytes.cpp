#include "framework/win32/DialogBytes.h"

#include <cstring>

namespace zel::fw::win32 {
namespace {

// Appends WORDs and strings into a byte buffer, then hands it out as DWORDs.
class Writer {
public:
  void Word(WORD w) { Raw(&w, sizeof w); }
  void Dword(DWORD d) { Raw(&d, sizeof d); }
  void Short(short s) { Raw(&s, sizeof s); }
  void Byte(BYTE b) { Raw(&b, 1); }
  void String(const std::wstring& s) {
    for (wchar_t c : s) Word(static_cast<WORD>(c));
    Word(0);
  }
  void AlignDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }

  std::vector<DWORD> Words() {
    AlignDword();
    std::vector<DWORD> words(bytes_.size() / 4);
    std::memcpy(words.data(), bytes_.data(), bytes_.size());
    return words;
  }

private:
  void Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  std::vector<unsigned char> bytes_;
};

short Units(int value) { return static_cast<short>(value); }

DWORD EditStyle(const ControlTemplate& c) {
  DWORD style = WS_TABSTOP | WS_BORDER;
  if (c.multiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  if (!c.multiLine || c.horizontalScroll) style |= ES_AUTOHSCROLL;
  if (c.readOnly) style |= ES_READONLY;
  if (c.password) style |= ES_PASSWORD;
  if (c.verticalScroll) style |= WS_VSCROLL;
  if (c.horizontalScroll) style |= WS_HSCROLL;
  return style;
}

} // namespace

DialogBytes::DialogBytes(const DialogFrame& frame, const std::vector<DialogItem>& items) {
  Writer w;
  w.Word(1);      // dlgVer
  w.Word(0xFFFF); // signature of the extended form
  w.Dword(0);     // helpID
  w.Dword(frame.exStyle);
  w.Dword(frame.style | DS_SETFONT | DS_SHELLFONT);
  w.Word(static_cast<WORD>(items.size()));
  w.Short(0);
  w.Short(0);
  w.Short(frame.cx);
  w.Short(frame.cy);
  w.Word(0); // no menu
  w.Word(0); // the dialog class
  w.String(frame.title);
  w.Word(8);   // point size
  w.Word(400); // weight
  w.Byte(0);   // italic
  w.Byte(DEFAULT_CHARSET);
  w.String(L"MS Shell Dlg");
  for (const DialogItem& item : items) {
    w.AlignDword();
    w.Dword(0); // helpID
    w.Dword(item.exStyle);
    w.Dword(item.style | WS_CHILD | WS_VISIBLE);
    w.Short(item.x);
    w.Short(item.y);
    w.Short(item.cx);
    w.Short(item.cy);
    w.Dword(item.id);
    w.String(item.className);
    w.String(item.text);
    w.Word(0); // no creation data
  }
  words_ = w.Words();
}

DialogItem ItemOf(const ControlTemplate& c) {
  DialogItem item;
  item.text = c.text;
  item.id = static_cast<DWORD>(c.id);
  item.x = Units(c.x);
  item.y = Units(c.y);
  item.cx = Units(c.width);
  item.cy = Units(c.height);
  switch (c.kind) {
  case ControlKind::kLabel:
    item.className = L"STATIC";
    item.style = SS_LEFT | SS_NOPREFIX;
    break;
  case ControlKind::kEdit:
    item.className = L"EDIT";
    item.style = EditStyle(c);
    break;
  case ControlKind::kProgress:
    item.className = PROGRESS_CLASSW;
    item.text.clear();
    break;
  case ControlKind::kListBox:
    item.className = L"LISTBOX";
    item.style = WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (c.horizontalScroll) item.style |= WS_HSCROLL;
    item.text.clear();
    break;
  case ControlKind::kCheckList:
    item.className = WC_LISTVIEWW;
    item.style = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    item.text.clear();
    break;
  case ControlKind::kButton:
    item.className = L"BUTTON";
    item.style = WS_TABSTOP | BS_PUSHBUTTON;
    break;
  case ControlKind::kGroup:
    item.className = L"BUTTON";
    item.style = BS_GROUPBOX;
    break;
  }
  return item;
}

DialogBytes BytesOf(const DialogTemplate& dialog, DWORD style, DWORD exStyle) {
  std::vector<DialogItem> items;
  items.reserve(dialog.controls.size());
  for (const ControlTemplate& c : dialog.controls) items.push_back(ItemOf(c));
  return DialogBytes({dialog.title, style, exStyle, Units(dialog.width), Units(dialog.height)}, items);
}

} // namespace zel::fw::win32
