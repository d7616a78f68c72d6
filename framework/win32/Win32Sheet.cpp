// The wizard as a property sheet of the common controls (PropertySheetW, PSH_WIZARD) whose pages
// are the resource library's templates made into in-memory dialog templates (PSP_DLGINDIRECT).
// The sheet's run (detail::SheetRun) decides what each button does and which page comes next;
// the native sheet shows the pages and buttons and hands the user's presses to the run through
// the page notifications (PSN_WIZNEXT, PSN_WIZBACK, PSN_WIZFINISH, PSN_QUERYCANCEL, PSN_HELP).
#include <memory>
#include <vector>

#include "framework/SheetRun.h"
#include "framework/win32/DialogBytes.h"
#include "framework/win32/Win32Backend.h"
#include "framework/win32/Win32PageView.h"

namespace zel::fw::win32 {
namespace {

// Posted to a page: show control wParam again (a list that changed while it was notifying), or
// (wParam 0) put the run's caption on the sheet once the native sheet is done changing pages.
constexpr UINT kResync = WM_APP + 1;

class Win32Sheet;

struct PageSlot {
  Win32Sheet* sheet;
  PropertyPage* page;
  DialogBytes bytes;
  HWND window = nullptr;
};

DialogTemplate TemplateOf(const PropertyPage& page) {
  if (const detail::PageControls* controls = detail::SheetRun::ControlsOf(page)) return controls->Template();
  DialogTemplate dialog;
  if (!resources::LoadDialog(page.GetTemplateId(), dialog)) dialog.id = page.GetTemplateId();
  return dialog;
}

DWORD LayoutStyle(bool rightToLeft) { return rightToLeft ? WS_EX_LAYOUTRTL : 0; }

// Sets or clears the mirrored layout of a window made already.
void SetLayout(HWND window, bool rightToLeft) {
  if (!window) return;
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE,
                    rightToLeft ? exStyle | WS_EX_LAYOUTRTL : exStyle & ~WS_EX_LAYOUTRTL);
  InvalidateRect(window, nullptr, TRUE);
}

Win32Sheet*& Creating() {
  static thread_local Win32Sheet* creating = nullptr;
  return creating;
}

class Win32Sheet : public detail::SheetObserver, public Window, public Win32WindowOwner {
public:
  explicit Win32Sheet(PropertySheet& sheet) : run_(sheet, *this, *this) {}
  Win32Sheet(const Win32Sheet&) = delete;
  Win32Sheet& operator=(const Win32Sheet&) = delete;

  int Run() {
    if (!run_.Start()) return run_.Result();
    PropertySheet& sheet = run_.Sheet();
    const bool rtl = sheet.IsRightToLeft();
    std::vector<PROPSHEETPAGEW> pages;
    bool anyHelp = false;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      PropertyPage* page = sheet.GetPage(i);
      slots_.push_back(std::make_unique<PageSlot>(PageSlot{
          this, page,
          BytesOf(TemplateOf(*page), DS_CONTROL | WS_CHILD | WS_CAPTION | WS_DISABLED, LayoutStyle(rtl))}));
      PROPSHEETPAGEW p{};
      p.dwSize = sizeof p;
      p.dwFlags = PSP_DLGINDIRECT | (page->HasHelp() ? PSP_HASHELP : 0) | (rtl ? PSP_RTLREADING : 0);
      p.hInstance = Module();
      p.pResource = slots_.back()->bytes.Template();
      p.pfnDlgProc = PageProc;
      p.lParam = reinterpret_cast<LPARAM>(slots_.back().get());
      pages.push_back(p);
      anyHelp = anyHelp || page->HasHelp();
    }
    const std::wstring title = sheet.GetTitle();
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_NOCONTEXTHELP |
                     (anyHelp ? PSH_HASHELP : 0) | (rtl ? PSH_RTLREADING : 0);
    header.hwndParent = HandleOf(sheet.GetParentWindow());
    header.hInstance = Module();
    header.pszCaption = title.c_str();
    header.nPages = static_cast<UINT>(pages.size());
    header.nStartPage = static_cast<UINT>(run_.ActiveIndex());
    header.ppsp = pages.data();
    header.pfnCallback = SheetCallback;
    Creating() = this;
    const INT_PTR shown = PropertySheetW(&header);
    Creating() = nullptr;
    window_ = nullptr;
    if (shown == -1) {
      detail::ReportError(L"the wizard \"" + title + L"\" could not be shown (error " +
                          std::to_wstring(GetLastError()) + L")");
      run_.ForceClose(IDCANCEL);
    }
    return run_.Result();
  }

  std::wstring Describe() const override {
    const PropertyPage* page = run_.Active();
    return page ? L"wizard page " + std::to_wstring(page->GetTemplateId()) : std::wstring(L"wizard");
  }
  HWND Handle() const override { return window_; }

  void PageShown(PropertyPage&) override {
    ShowButtons();
    ShowCaption();
  }

  void ControlChanged(PropertyPage& page, std::uint32_t id) override {
    if (id == 0) {
      if (&page == run_.Active()) ShowCaption();
      return;
    }
    PageSlot* slot = SlotOf(page);
    if (slot && slot->window) Show(*slot, id);
  }

  void ButtonsChanged() override { ShowButtons(); }

  void DirectionChanged() override {
    const bool rtl = run_.Sheet().IsRightToLeft();
    for (auto& slot : slots_) {
      slot->bytes.SetExStyle((slot->bytes.ExStyle() & ~WS_EX_LAYOUTRTL) | LayoutStyle(rtl));
      SetLayout(slot->window, rtl);
    }
    SetLayout(window_, rtl);
  }

private:
  // The sheet's frame is mirrored before it is made, as its pages are by their templates.
  static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM lParam) {
    Win32Sheet* self = Creating();
    if (!self) return 0;
    if (message == PSCB_PRECREATE && self->run_.Sheet().IsRightToLeft()) {
      auto* words = reinterpret_cast<DWORD*>(lParam);
      const bool extended = reinterpret_cast<WORD*>(lParam)[1] == 0xFFFF;
      words[extended ? 2 : 1] |= WS_EX_LAYOUTRTL;
    } else if (message == PSCB_INITIALIZED) {
      self->window_ = window;
      self->ShowButtons();
      self->ShowCaption();
    }
    return 0;
  }

  static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      auto* slot = reinterpret_cast<PageSlot*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(slot));
      slot->window = window;
      slot->sheet->PageWindowMade(*slot);
      return TRUE;
    }
    auto* slot = reinterpret_cast<PageSlot*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!slot) return FALSE;
    switch (message) {
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!slot->sheet->Notify(*slot, *reinterpret_cast<NMHDR*>(lParam), result)) return FALSE;
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_COMMAND: slot->sheet->Command(*slot, LOWORD(wParam), HIWORD(wParam)); return FALSE;
    case WM_HELP: // F1 on the page
      if (slot->page == slot->sheet->run_.Active())
        slot->sheet->Act([slot] { slot->sheet->run_.RequestHelp(); });
      return TRUE;
    case kResync:
      if (wParam == 0)
        slot->sheet->ShowCaption();
      else
        slot->sheet->Show(*slot, static_cast<std::uint32_t>(wParam));
      return TRUE;
    case WM_DESTROY: slot->window = nullptr; return FALSE;
    default: return FALSE;
    }
  }

  void PageWindowMade(PageSlot& slot) {
    const detail::PageControls* controls = detail::SheetRun::ControlsOf(*slot.page);
    if (!controls) return;
    SetUpControls(slot.window, *controls);
    for (const detail::ControlState* c : controls->Addressed()) Show(slot, c->spec.id);
  }

  // The sheet's notifications and the check list's; false for any other.
  bool Notify(PageSlot& slot, const NMHDR& header, LRESULT& result) {
    const bool active = slot.page == run_.Active();
    switch (header.code) {
    case PSN_SETACTIVE:
      if (active) ShowButtons();
      PostMessageW(slot.window, kResync, 0, 0);
      result = 0;
      return true;
    case PSN_KILLACTIVE: result = FALSE; return true; // the run asked the page already
    case PSN_WIZNEXT: result = Move(WizardButton::kNext); return true;
    case PSN_WIZBACK: result = Move(WizardButton::kBack); return true;
    case PSN_WIZFINISH: result = Close(WizardButton::kFinish); return true;
    case PSN_QUERYCANCEL: result = Close(WizardButton::kCancel); return true;
    case PSN_HELP: Act([this] { run_.Press(WizardButton::kHelp); }); return true;
    case LVN_ITEMCHANGED:
      if (active)
        ItemChanged(slot, static_cast<std::uint32_t>(header.idFrom),
                    reinterpret_cast<const NMLISTVIEW&>(header));
      return false;
    default: return false;
    }
  }

  // Next or Back: the page the run went to, or -1 to stay.
  LRESULT Move(WizardButton button) {
    const int before = run_.ActiveIndex();
    Act([this, button] { run_.Press(button); });
    if (run_.Closed() || run_.ActiveIndex() == before) return -1;
    return reinterpret_cast<LRESULT>(slots_[static_cast<std::size_t>(run_.ActiveIndex())]->bytes.Template());
  }

  // Finish or Cancel: FALSE lets the sheet close.
  LRESULT Close(WizardButton button) {
    if (!run_.Closed()) run_.Press(button);
    return run_.Closed() ? FALSE : TRUE;
  }

  // A user's action; when it closed the sheet without Finish or Cancel (a page that ended the
  // wizard), the sheet is cancelled, which the run now allows.
  template <typename F>
  void Act(F action) {
    if (run_.Closed()) return;
    action();
    if (run_.Closed() && window_) PostMessageW(window_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }

  void ItemChanged(PageSlot& slot, std::uint32_t id, const NMLISTVIEW& change) {
    if (syncing_ || !(change.uChanged & LVIF_STATE) || change.iItem < 0) return;
    const int before = CheckOf(change.uOldState), after = CheckOf(change.uNewState);
    if (before >= 0 && after >= 0 && before != after) {
      inItemChanged_ = true;
      Act([&] { run_.UserSetCheck(id, change.iItem, after == 1); });
      inItemChanged_ = false;
      // A box the run did not take (no change) shows the state again.
      if (!run_.Closed()) Show(slot, id);
    } else if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
      run_.UserSelect(id, change.iItem);
    }
  }

  void Command(PageSlot& slot, UINT id, UINT code) {
    if (syncing_ || slot.page != run_.Active() || run_.Closed()) return;
    HWND control = GetDlgItem(slot.window, static_cast<int>(id));
    if (code == LBN_SELCHANGE) {
      run_.UserSelect(id, static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0)));
    } else if (code == EN_CHANGE && !(GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY)) {
      run_.UserSetText(id, WindowText(control));
    }
  }

  // Shows control `id`'s state in its window.
  void Show(PageSlot& slot, std::uint32_t id) {
    const detail::PageControls* controls = detail::SheetRun::ControlsOf(*slot.page);
    const detail::ControlState* c = controls ? controls->Find(id) : nullptr;
    if (!c || !slot.window) return;
    if (inItemChanged_ && c->spec.kind == ControlKind::kCheckList && EntriesDiffer(slot.window, *c)) {
      // Not while the list is telling of one of its items: once it is done.
      PostMessageW(slot.window, kResync, id, 0);
      return;
    }
    syncing_ = true;
    ShowControl(slot.window, *c);
    syncing_ = false;
  }

  void ShowButtons() {
    if (window_)
      PostMessageW(window_, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(run_.Sheet().GetWizardButtons()));
  }

  void ShowCaption() {
    if (window_) SetWindowTextW(window_, run_.Caption().c_str());
  }

  PageSlot* SlotOf(const PropertyPage& page) {
    for (auto& slot : slots_) {
      if (slot->page == &page) return slot.get();
    }
    return nullptr;
  }

  detail::SheetRun run_;
  std::vector<std::unique_ptr<PageSlot>> slots_;
  HWND window_ = nullptr;
  bool syncing_ = false;
  bool inItemChanged_ = false;
};

} // namespace

int RunSheet(PropertySheet& sheet) {
  Win32Sheet view(sheet);
  return view.Run();
}

} // namespace zel::fw::win32
