#pragma once
// The property sheet in wizard style: a modal window that shows one page at a time with the
// buttons Back, Next (or Finish), Cancel and Help. Pages are made from dialog templates of the
// current resource module; their controls are reached through the classes of Controls.h.
//
// A page's window is created the first time the page becomes active: OnInitDialog runs once per
// page, OnSetActive every time it is shown. The sheet's own OnInitDialog runs when its window is
// created, before the first page. DoModal returns ID_WIZFINISH when a page finished the wizard and
// IDCANCEL when it was cancelled; a sheet without pages returns IDCANCEL at once, without a window.
//
//   class CMyPage : public zel::fw::PropertyPage {
//     CMyPage() : PropertyPage(112) {}
//     bool OnSetActive() override { GetSheet()->SetWizardButtons(PSWIZB_NEXT); return PropertyPage::OnSetActive(); }
//   };
//   zel::fw::PropertySheet sheet(L"Title");
//   sheet.AddPage(&page);
//   sheet.SetWizardMode();
//   int result = sheet.DoModal();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Framework.h"

namespace zel::fw {

namespace detail {
class PageControls;
class SheetRun;
} // namespace detail

// The platform's numbers for the sheet's results and buttons.
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;
inline constexpr int ID_HELP = 0xE146; // the framework's help command (57670)

// SetWizardButtons flags. Finish takes the place of Next; DISABLEDFINISH shows it disabled.
enum : unsigned {
  PSWIZB_BACK = 0x1,
  PSWIZB_NEXT = 0x2,
  PSWIZB_FINISH = 0x4,
  PSWIZB_DISABLEDFINISH = 0x8,
};

// The sheet's buttons, as a user presses them.
enum class WizardButton { kBack, kNext, kFinish, kCancel, kHelp };
// "back", "next", "finish", "cancel", "help".
const wchar_t* WizardButtonName(WizardButton button);
bool ParseWizardButton(const std::wstring& name, WizardButton& button);

class PropertySheet;

class PropertyPage {
public:
  explicit PropertyPage(std::uint32_t templateId);
  virtual ~PropertyPage();
  PropertyPage(const PropertyPage&) = delete;
  PropertyPage& operator=(const PropertyPage&) = delete;

  std::uint32_t GetTemplateId() const { return templateId_; }
  // Whether the page offers the Help button (on by default); clear it before the sheet is shown.
  void SetHasHelp(bool hasHelp) { hasHelp_ = hasHelp; }
  bool HasHelp() const { return hasHelp_; }

  // Overridables. The defaults: OnInitDialog, OnSetActive, OnKillActive, OnQueryCancel and
  // OnWizardFinish return true; OnWizardNext and OnWizardBack return 0 (go to the next or the
  // previous page). From OnWizardNext/OnWizardBack, -1 keeps the page and a template id goes to
  // the page made from that template.
  virtual bool OnInitDialog() { return true; }
  virtual bool OnSetActive() { return true; }
  virtual bool OnKillActive() { return true; }
  virtual bool OnQueryCancel() { return true; }
  virtual int OnWizardNext() { return 0; }
  virtual int OnWizardBack() { return 0; }
  virtual bool OnWizardFinish() { return true; }
  // The check box of entry `index` of check list `controlId` was changed by the user (a click or
  // the Space key). `index` names the entry whose box changed, which is also made the current
  // selection.
  virtual void OnCheckChange(std::uint32_t controlId, int index) {
    (void)controlId;
    (void)index;
  }
  // Help was asked for on this page (the Help button or F1). True when the page handled it.
  virtual bool OnHelp() { return false; }

  // The page's window text; while the page is active it is the sheet's caption.
  void SetWindowText(const std::wstring& text);
  std::wstring GetWindowText() const;
  void SetDlgItemText(std::uint32_t id, const std::wstring& text);
  std::wstring GetDlgItemText(std::uint32_t id) const;

  // The sheet the page was added to (null before AddPage).
  PropertySheet* GetSheet() const { return sheet_; }
  // The page's window as the owner of a message box or a dialog (the desktop while the sheet is
  // not shown).
  Window* AsWindow() const;
  // Whether the page's window exists (from OnInitDialog on, while the sheet is shown).
  bool HasWindow() const { return controls_ != nullptr; }

private:
  friend class PropertySheet;
  friend class detail::SheetRun;
  friend class Control;

  std::uint32_t templateId_;
  bool hasHelp_ = true;
  PropertySheet* sheet_ = nullptr;
  std::unique_ptr<detail::PageControls> controls_;
};

class PropertySheet {
public:
  explicit PropertySheet(std::wstring title = {}, Window* parent = kDesktop);
  virtual ~PropertySheet();
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  void SetTitle(const std::wstring& title) { title_ = title; }
  const std::wstring& GetTitle() const { return title_; }
  // Pages are shown in the order added; the sheet does not own them.
  void AddPage(PropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  // The active page and its index (null and -1 when the sheet is not shown).
  PropertyPage* GetActivePage() const;
  int GetActiveIndex() const;

  // Every sheet of this framework is shown as a wizard (Back, Next, Finish); the call stays for
  // the callers written against sheets that can be both.
  void SetWizardMode() {}
  // PSWIZB_* flags; Cancel is always enabled and Help follows the active page's HasHelp.
  void SetWizardButtons(unsigned flags);
  unsigned GetWizardButtons() const { return buttons_; }
  // Right-to-left layout and reading order for the whole sheet; set it before DoModal or in
  // OnInitDialog.
  void SetRightToLeft(bool rightToLeft);
  bool IsRightToLeft() const { return rightToLeft_; }

  // Runs when the sheet's window is created, before the first page is activated.
  virtual bool OnInitDialog() { return true; }

  // Shows the sheet modally through the process's back end; see the file comment.
  int DoModal();

  // The sheet's window while it is shown (the desktop otherwise).
  Window* AsWindow() const;
  Window* GetParentWindow() const { return parent_; }

private:
  friend class detail::SheetRun;

  std::wstring title_;
  Window* parent_;
  std::vector<PropertyPage*> pages_;
  bool rightToLeft_ = false;
  unsigned buttons_ = PSWIZB_BACK | PSWIZB_NEXT;
  detail::SheetRun* run_ = nullptr; // while DoModal runs
};

} // namespace zel::fw
