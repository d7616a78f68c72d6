// The wizard without a window: each page is written to the transcript as it is shown, and the
// user's part is played by the response file's "wizard" lines, in file order. A run whose file
// has nothing left to say on a page presses Cancel, so an unattended run always ends.
#include <set>

#include "framework/SheetRun.h"
#include "framework/headless/HeadlessBackend.h"
#include "platform/Text.h"

namespace zel::fw::headless {
namespace {

constexpr WizardButton kButtonOrder[] = {WizardButton::kBack, WizardButton::kNext, WizardButton::kFinish,
                                         WizardButton::kCancel, WizardButton::kHelp};

std::wstring Head(const PropertyPage& page) {
  return L"wizard page " + std::to_wstring(page.GetTemplateId());
}

std::wstring Layout(bool rightToLeft) { return rightToLeft ? L"right to left" : L"left to right"; }

class HeadlessSheet : public detail::SheetObserver, public Window {
public:
  HeadlessSheet(PropertySheet& sheet, ResponseFile& responses, Transcript& transcript)
      : responses_(responses), transcript_(transcript), run_(sheet, *this, *this) {}

  int Run() {
    if (run_.Start()) Answer();
    transcript_.Record(run_.Result() == ID_WIZFINISH ? L"wizard close finish" : L"wizard close cancel");
    return run_.Result();
  }

  std::wstring Describe() const override {
    const PropertyPage* page = run_.Active();
    return page ? Head(*page) : std::wstring(L"wizard");
  }

  void SheetCreated() override {
    PropertySheet& sheet = run_.Sheet();
    transcript_.Record(L"wizard open");
    transcript_.Field(L"owner", DescribeOwner(sheet.GetParentWindow()));
    transcript_.Field(L"title", sheet.GetTitle());
    transcript_.Field(L"layout", Layout(sheet.IsRightToLeft()));
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      transcript_.Field(L"page", std::to_wstring(sheet.GetPage(i)->GetTemplateId()));
    }
  }

  void PageShown(PropertyPage& page) override {
    dirty_.clear();
    buttonsChanged_ = false;
    shown_ = &page;
    transcript_.Record(Head(page));
    transcript_.Field(L"title", run_.Caption());
    for (const detail::ControlState* c : Controls(page).Addressed()) WriteControl(*c);
    transcript_.Field(L"enabled", EnabledButtons());
  }

  void ControlChanged(PropertyPage& page, std::uint32_t id) override {
    if (&page == shown_) dirty_.insert(id);
  }

  void ButtonsChanged() override { buttonsChanged_ = true; }

  void DirectionChanged() override {
    if (shown_) transcript_.Record(L"wizard layout " + Layout(run_.Sheet().IsRightToLeft()));
  }

  void CheckChangeSent(PropertyPage& page, std::uint32_t id, int index) override {
    transcript_.Record(L"wizard checkchange " + std::to_wstring(id));
    transcript_.Field(L"index", std::to_wstring(index));
    if (const detail::ListEntry* entry = Controls(page).Entry(id, index)) {
      transcript_.Field(L"entry", entry->text);
      transcript_.Field(L"checked", entry->checked ? L"true" : L"false");
    }
  }

private:
  static detail::PageControls& Controls(const PropertyPage& page) {
    return *detail::SheetRun::ControlsOf(page);
  }

  // Plays the response file's wizard lines until the sheet is closed.
  void Answer() {
    while (!run_.Closed()) {
      ResponseFile::Entry* entry = responses_.NextOf(L"wizard");
      if (!entry) {
        CancelForLackOfLines();
        return;
      }
      entry->used = true;
      std::wstring why;
      if (!Apply(*entry, why)) {
        const std::wstring where = L"response line " + std::to_wstring(entry->line);
        transcript_.Record(L"wizard " + where + L" ignored");
        transcript_.Field(L"text", entry->text);
        transcript_.Field(L"why", why);
        detail::ReportError(where + L" (" + entry->text + L") does not apply: " + why);
      }
      WriteUpdate();
    }
  }

  bool Apply(const ResponseFile::Entry& entry, std::wstring& why) {
    std::wstring verb, rest;
    SplitFirstWord(entry.rest, verb, rest);
    const std::wstring from = L"response line " + std::to_wstring(entry.line);
    if (text::EqualsNoCase(verb, L"press")) return Press(rest, from, why);
    if (text::EqualsNoCase(verb, L"check")) return Check(rest, true, from, why);
    if (text::EqualsNoCase(verb, L"uncheck")) return Check(rest, false, from, why);
    why = L"\"" + verb + L"\" is not a wizard action (press, check, uncheck)";
    return false;
  }

  bool Press(const std::wstring& name, const std::wstring& from, std::wstring& why) {
    WizardButton button;
    if (!ParseWizardButton(name, button)) {
      why = L"\"" + name + L"\" is not a button (back, next, finish, cancel, help)";
      return false;
    }
    if (!run_.IsEnabled(button)) {
      why = std::wstring(L"the ") + WizardButtonName(button) + L" button is " +
            (run_.IsVisible(button) ? L"disabled" : L"not shown") + L" on " + Describe();
      return false;
    }
    transcript_.Record(std::wstring(L"wizard press ") + WizardButtonName(button));
    transcript_.Field(L"from", from);
    run_.Press(button);
    return true;
  }

  bool Check(const std::wstring& text, bool checked, const std::wstring& from, std::wstring& why) {
    detail::PageControls& controls = Controls(*run_.Active());
    for (const detail::ControlState* c : controls.Addressed()) {
      if (c->spec.kind != ControlKind::kCheckList) continue;
      for (std::size_t i = 0; i < c->entries.size(); ++i) {
        if (!text::EqualsNoCase(c->entries[i].text, text)) continue;
        if (c->entries[i].checked == checked) {
          why = L"the entry \"" + c->entries[i].text + L"\" is " + (checked ? L"checked" : L"unchecked") +
                L" already";
          return false;
        }
        transcript_.Record(checked ? L"wizard check" : L"wizard uncheck");
        transcript_.Field(L"entry", c->entries[i].text);
        transcript_.Field(L"from", from);
        run_.UserSetCheck(c->spec.id, static_cast<int>(i), checked);
        return true;
      }
    }
    why = L"no check list of " + Describe() + L" has the entry \"" + text + L"\"";
    return false;
  }

  // Cancel, as closing the window would; a page that refuses even then cannot keep an unattended
  // run waiting, so the sheet is closed regardless.
  void CancelForLackOfLines() {
    const std::wstring why = L"the response file has no wizard line left";
    detail::ReportError(L"no response for " + Describe() + L" (" + why + L"); pressing cancel");
    transcript_.Record(L"wizard press cancel");
    transcript_.Field(L"from", L"default; " + why);
    run_.Press(WizardButton::kCancel);
    WriteUpdate();
    if (run_.Closed()) return;
    transcript_.Record(L"wizard forced close");
    transcript_.Field(L"why", L"the page refused cancel and the response file has no wizard line left");
    detail::ReportError(L"the wizard is closed: its page refused cancel and nothing else can be done");
    run_.ForceClose(IDCANCEL);
  }

  // What changed on the page shown since it was recorded.
  void WriteUpdate() {
    if (run_.Closed() || !shown_ || (dirty_.empty() && !buttonsChanged_)) return;
    transcript_.Record(Head(*shown_) + L" update");
    if (dirty_.count(0)) transcript_.Field(L"title", run_.Caption());
    for (const detail::ControlState* c : Controls(*shown_).Addressed()) {
      if (dirty_.count(c->spec.id)) WriteControl(*c);
    }
    if (buttonsChanged_) transcript_.Field(L"enabled", EnabledButtons());
    dirty_.clear();
    buttonsChanged_ = false;
  }

  void WriteControl(const detail::ControlState& c) {
    const std::wstring key = detail::DescribeControl(c);
    switch (c.spec.kind) {
    case ControlKind::kListBox:
    case ControlKind::kCheckList: {
      transcript_.Field(key, std::to_wstring(c.entries.size()) +
                                 (c.entries.size() == 1 ? L" entry" : L" entries"));
      const bool checks = c.spec.kind == ControlKind::kCheckList;
      for (const detail::ListEntry& e : c.entries) {
        transcript_.Field(L"entry", checks ? (e.checked ? L"[x] " : L"[ ] ") + e.text : e.text);
      }
      return;
    }
    case ControlKind::kProgress:
      transcript_.Field(key, std::to_wstring(c.bar.Position()) + L" of " + std::to_wstring(c.bar.Low()) +
                                 L".." + std::to_wstring(c.bar.High()));
      return;
    case ControlKind::kEdit:
      // A masked field's text is a secret: only its length goes to the transcript.
      if (c.spec.password) {
        transcript_.Field(key, L"(" + std::to_wstring(c.text.size()) + L" characters, hidden)");
        return;
      }
      break;
    default: break;
    }
    transcript_.Field(key, c.text);
  }

  std::wstring EnabledButtons() const {
    std::wstring names;
    for (WizardButton b : kButtonOrder) {
      if (!run_.IsEnabled(b)) continue;
      if (!names.empty()) names += L" ";
      names += WizardButtonName(b);
    }
    return names;
  }

  ResponseFile& responses_;
  Transcript& transcript_;
  detail::SheetRun run_;
  PropertyPage* shown_ = nullptr;
  std::set<std::uint32_t> dirty_;
  bool buttonsChanged_ = false;
};

} // namespace

int RunHeadlessSheet(PropertySheet& sheet, ResponseFile& responses, Transcript& transcript) {
  HeadlessSheet view(sheet, responses, transcript);
  return view.Run();
}

} // namespace zel::fw::headless
