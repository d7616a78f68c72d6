#pragma once
// Playing the user of a wizard on the Win32 back end: each step of a script acts from a thread
// timer, which fires inside whatever modal loop runs (the property sheet's, a message box's), by
// posting what a user's press would send: PSM_PRESSBUTTON to the sheet, a click (BM_CLICK) to a
// message box's button, the Space key to the check list with the entry made current. A step that
// cannot act for seconds fails the test and cancels the sheet, so a test cannot hang.
#include "framework/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/framework/SheetScripts.h"

namespace zel::fw::testing_support {

inline HWND FindThreadWindow(const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (!IsWindowVisible(window) || !(*s->match)(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The shown sheet: the window that knows its current page.
inline HWND ShownSheet() {
  return FindThreadWindow([](HWND w) { return SendMessageW(w, PSM_GETCURRENTPAGEHWND, 0, 0) != 0; });
}

// The sheet, when it takes input now (a message box over it disables it).
inline HWND SheetReady() {
  HWND sheet = ShownSheet();
  return sheet && IsWindowEnabled(sheet) ? sheet : nullptr;
}

inline HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// A message box: a dialog with the button `id`, not the sheet.
inline HWND MessageBoxWith(int id) {
  return FindThreadWindow([id](HWND w) {
    wchar_t name[16] = {};
    GetClassNameW(w, name, 16);
    return std::wstring(name) == L"#32770" && SendMessageW(w, PSM_GETCURRENTPAGEHWND, 0, 0) == 0 &&
           GetDlgItem(w, id);
  });
}

// The sheet's buttons by the ids the common controls give them.
inline int SheetButtonId(const std::string& name) {
  if (name == "back") return 0x3023;
  if (name == "next") return 0x3024;
  if (name == "finish") return 0x3025;
  if (name == "cancel") return 2;
  return 9; // help
}

class Win32Script {
public:
  struct Action {
    std::function<bool()> act; // false: not ready yet, try again at the next tick
  };
  explicit Win32Script(std::vector<Action> steps) : steps_(std::move(steps)) {
    Current() = this;
    timer_ = SetTimer(nullptr, 0, 10, Tick);
  }
  ~Win32Script() {
    KillTimer(nullptr, timer_);
    Current() = nullptr;
  }
  Win32Script(const Win32Script&) = delete;
  Win32Script& operator=(const Win32Script&) = delete;
  bool Finished() const { return next_ == steps_.size(); }

private:
  static Win32Script*& Current() {
    static Win32Script* current = nullptr;
    return current;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Win32Script* self = Current();
    if (!self || self->Finished() || self->acting_) return;
    self->acting_ = true;
    if (self->steps_[self->next_].act()) {
      ++self->next_;
      self->waited_ = 0;
    } else if (++self->waited_ > 500) {
      ADD_FAILURE() << "step " << self->next_ + 1 << " of the script could not act";
      self->next_ = self->steps_.size();
      if (HWND box = MessageBoxWith(IDNO)) PostMessageW(box, WM_COMMAND, IDNO, 0);
      if (HWND box = MessageBoxWith(IDOK)) PostMessageW(box, WM_COMMAND, IDOK, 0);
      if (HWND sheet = ShownSheet()) PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    }
    self->acting_ = false;
  }

  std::vector<Action> steps_;
  std::size_t next_ = 0;
  int waited_ = 0;
  bool acting_ = false;
  UINT_PTR timer_ = 0;
};

// Presses a sheet button as PropSheet_PressButton does, once the button is shown and enabled.
inline Win32Script::Action PressButton(const std::string& name) {
  return {[name] {
    HWND sheet = SheetReady();
    HWND button = sheet ? GetDlgItem(sheet, SheetButtonId(name)) : nullptr;
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    const int which = name == "back"     ? PSBTN_BACK
                      : name == "next"   ? PSBTN_NEXT
                      : name == "finish" ? PSBTN_FINISH
                      : name == "cancel" ? PSBTN_CANCEL
                                         : PSBTN_HELP;
    PostMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(which), 0);
    return true;
  }};
}

// Makes the entry `text` of the page's check list the current one and presses Space on it.
inline Win32Script::Action ToggleWithSpace(const std::string& text) {
  return {[text] {
    HWND sheet = SheetReady();
    HWND list = sheet ? FindWindowExW(CurrentPage(sheet), nullptr, WC_LISTVIEWW, nullptr) : nullptr;
    if (!list) return false;
    const std::wstring wide = zel::text::FromUtf8(text);
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = wide.c_str();
    const auto index =
        SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    if (index < 0) return false;
    SetFocus(list);
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageW(list, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
    return true;
  }};
}

// Clicks a message box's button.
inline Win32Script::Action AnswerBox(const std::string& answer) {
  const int id = answer == "yes"      ? IDYES
                 : answer == "no"     ? IDNO
                 : answer == "retry"  ? IDRETRY
                 : answer == "cancel" ? IDCANCEL
                                      : IDOK;
  return {[id] {
    HWND box = MessageBoxWith(id);
    if (!box) return false;
    PostMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0);
    return true;
  }};
}

// Any other action, once the sheet takes input.
inline Win32Script::Action OnSheet(std::function<void(HWND)> act) {
  return {[act] {
    HWND sheet = SheetReady();
    if (!sheet) return false;
    act(sheet);
    return true;
  }};
}

inline std::vector<Win32Script::Action> Win32Actions(const std::vector<Step>& steps) {
  std::vector<Win32Script::Action> actions;
  for (const Step& s : steps) {
    switch (s.kind) {
    case Step::kPress: actions.push_back(PressButton(s.arg)); break;
    case Step::kCheck:
    case Step::kUncheck: actions.push_back(ToggleWithSpace(s.arg)); break;
    case Step::kAnswer: actions.push_back(AnswerBox(s.arg)); break;
    }
  }
  return actions;
}

} // namespace zel::fw::testing_support
