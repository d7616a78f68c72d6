#pragma once
// One modal display of a property sheet, the same for every back end: which page is active, which
// buttons are offered, what a press of each button does to the pages (OnWizardNext, OnQueryCancel,
// ...), and when the sheet is closed with which result. A back end shows the state and hands the
// user's actions to Press, UserSetCheck, UserSetText and RequestHelp; it hears of every change
// through its SheetObserver.
#include <cstdint>
#include <string>

#include "framework/PageControls.h"
#include "framework/PropertySheet.h"

namespace zel::fw::detail {

class SheetObserver {
public:
  virtual ~SheetObserver() = default;
  // The sheet's OnInitDialog has run (its title and direction are decided); no page exists yet.
  virtual void SheetCreated() {}
  // A page's window was made (its controls exist, OnInitDialog has not run yet).
  virtual void PageCreated(PropertyPage& page) { (void)page; }
  // A page became the active one (after its OnSetActive).
  virtual void PageShown(PropertyPage& page) = 0;
  // A control of `page` changed (0: the page's window text).
  virtual void ControlChanged(PropertyPage& page, std::uint32_t id) = 0;
  virtual void ButtonsChanged() = 0;
  virtual void DirectionChanged() {}
  // The page was told that the user changed the check box of entry `index` of list `id`.
  virtual void CheckChangeSent(PropertyPage& page, std::uint32_t id, int index) {
    (void)page;
    (void)id;
    (void)index;
  }
};

class SheetRun {
public:
  // `window` is the back end's window of the sheet: the owner of message boxes shown meanwhile.
  SheetRun(PropertySheet& sheet, SheetObserver& observer, Window& window);
  // Destroys the pages' windows, as closing the sheet does.
  ~SheetRun();
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;

  // Creates the sheet (its OnInitDialog) and activates the first page that accepts activation.
  // False, with the sheet closed as cancelled, when none does.
  bool Start();

  PropertySheet& Sheet() const { return sheet_; }
  // The controls of `page`'s window; null while the page has no window.
  static PageControls* ControlsOf(const PropertyPage& page) { return page.controls_.get(); }
  PropertyPage* Active() const;
  int ActiveIndex() const { return active_; }
  Window& SheetWindow() const { return window_; }
  // The caption: the active page's window text, else the sheet's title.
  std::wstring Caption() const;

  bool IsVisible(WizardButton button) const;
  bool IsEnabled(WizardButton button) const;
  // The user pressed `button`: false (and nothing happens) when it is hidden or disabled.
  bool Press(WizardButton button);
  // The user changed the check box of entry `index` of check list `id` on the active page; the
  // entry becomes the current one and the page hears of it. False when there is no such entry or
  // its box already shows `checked`.
  bool UserSetCheck(std::uint32_t id, int index, bool checked);
  // The user made `index` the current entry of list `id` (no notification).
  void UserSelect(std::uint32_t id, int index);
  // The user typed into edit `id` (no notification).
  void UserSetText(std::uint32_t id, const std::wstring& text);
  // Help asked for on the active page (the Help button or F1).
  void RequestHelp();

  bool Closed() const { return closed_; }
  int Result() const { return result_; }
  // Closes the sheet with `result` without asking the pages (an unattended run that cannot go on).
  void ForceClose(int result);

  // Called by PropertySheet while the run is on.
  void ButtonsChanged() { observer_.ButtonsChanged(); }
  void DirectionChanged() { observer_.DirectionChanged(); }

private:
  void EnsureWindow(PropertyPage& page);
  // Activates the first page from `index` on, walking by `direction`, that accepts activation.
  bool Activate(int index, int direction);
  void Move(int result, int direction);
  int IndexOfTemplate(std::uint32_t templateId) const;
  void Close(int result);

  PropertySheet& sheet_;
  SheetObserver& observer_;
  Window& window_;
  int active_ = -1;
  bool closed_ = false;
  int result_ = IDCANCEL;
};

} // namespace zel::fw::detail
