// The sheet's navigation, the same under every back end: what each button press does to the pages,
// which buttons are offered, and what a page's answers (-1, a template id, false) change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "framework/SheetRun.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;

// A page whose answers a test sets; every call is logged as "<call> <template>".
struct ScriptedPage : PropertyPage {
  // Keeps a reference to the fixture's log_, so every page writes into one shared record and tests
  // can check the order of calls across pages.
  ScriptedPage(std::uint32_t id, std::vector<std::string>& log) : PropertyPage(id), log(log) {}
  bool OnInitDialog() override { return Note("init", true); }
  bool OnSetActive() override {
    // A nonzero buttons value is set on the sheet at each activation; zero leaves the buttons
    // unchanged. Either way the call is logged as "active" and the scripted answer is returned.
    if (buttons) GetSheet()->SetWizardButtons(buttons);
    return Note("active", acceptActive);
  }
  bool OnKillActive() override { return Note("kill", acceptKill); }
  // Note logs first and then returns the scripted value unchanged. For example, next = -1 on page
  // 121 logs "next 121" and returns -1.
  int OnWizardNext() override { return Note("next", next); }
  int OnWizardBack() override { return Note("back", back); }
  bool OnWizardFinish() override { return Note("finish", acceptFinish); }
  bool OnQueryCancel() override { return Note("querycancel", acceptCancel); }
  // Restores the same values the member initializers give. Table cases call it so that one case's
  // changes to a page do not carry into the next case.
  void Defaults() {
    buttons = PSWIZB_BACK | PSWIZB_NEXT;
    acceptActive = acceptKill = acceptFinish = acceptCancel = true;
    next = back = 0;
  }
  template <typename T>
  T Note(const char* call, T result) {
    // Builds entries such as "kill 112" from the call name and the page's template id.
    log.push_back(std::string(call) + " " + std::to_string(GetTemplateId()));
    return result;
  }
  std::vector<std::string>& log;
  unsigned buttons = PSWIZB_BACK | PSWIZB_NEXT;
  bool acceptActive = true, acceptKill = true, acceptFinish = true, acceptCancel = true;
  int next = 0, back = 0;
};

// The fixture passes the same object to SheetRun as both observer and window. Only PageShown
// records anything, so shown lists every page shown, repeats included, in order.
struct Observer : detail::SheetObserver, Window {
  std::wstring Describe() const override { return L"test sheet"; }
  void PageShown(PropertyPage& page) override { shown.push_back(page.GetTemplateId()); }
  void ControlChanged(PropertyPage&, std::uint32_t) override {}
  void ButtonsChanged() override {}
  std::vector<std::uint32_t> shown;
};

class SheetRunTest : public ::testing::Test {
protected:
  SheetRunTest() {
    // Pages are added in the order 121, 112, 120. Next from 121 normally lands on 112, and Next
    // from 112 normally lands on 120.
    for (ScriptedPage* page : {&first_, &second_, &third_}) sheet_.AddPage(page);
  }
  // Runs the sheet, calls `act` while it is shown, and returns the active template (0 when closed).
  std::uint32_t Run(const std::function<void(detail::SheetRun&)>& act) {
    // Each Run builds a new SheetRun over the same sheet and the same page objects. A page's
    // scripted fields therefore persist between runs unless a test resets them.
    detail::SheetRun run(sheet_, observer_, observer_);
    if (run.Start()) act(run);
    // Closed and Result are copied into the fixture before run goes out of scope, so tests can
    // check them after Run returns.
    closed_ = run.Closed();
    result_ = run.Result();
    // Returns 0 when the sheet has closed or no page is active. For example, an accepted Finish
    // gives 0, while a refused Finish leaves 120 active.
    return run.Closed() || !run.Active() ? 0 : run.Active()->GetTemplateId();
  }

  LoadedResources resources_;
  std::vector<std::string> log_;
  ScriptedPage first_{121, log_}, second_{112, log_}, third_{120, log_};
  PropertySheet sheet_{L"T"};
  Observer observer_;
  bool closed_ = false;
  int result_ = 0;
};

TEST_F(SheetRunTest, NextAndBackFollowWhatThePageAnswers) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::uint32_t active;
  };
  // Each case presses Next once on page 121 and expects the template id that is active afterwards.
  // In the last case, 112 refuses activation, so the run moves past it to 120.
  const Case cases[] = {
      {"0 goes on", [] {}, 112},
      {"-1 stays", [this] { first_.next = -1; }, 121},
      {"a template id jumps to that page", [this] { first_.next = 120; }, 120},
      {"an unknown template id stays", [this] { first_.next = 999; }, 121},
      {"a page that refuses to be left stays", [this] { first_.acceptKill = false; }, 121},
      {"a page that refuses activation is passed over", [this] { second_.acceptActive = false; }, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // third_ is never changed by a setUp, so only the two pages the cases touch are reset.
    first_.Defaults();
    second_.Defaults();
    c.setUp();
    // Press returns true in every case, including the cases where 121 stays active. Its result
    // says nothing about whether the page changed.
    EXPECT_EQ(Run([](detail::SheetRun& run) { EXPECT_TRUE(run.Press(WizardButton::kNext)); }), c.active);
  }
}

TEST_F(SheetRunTest, APageIsMadeOnceAndActivatedEachTimeItIsShown) {
  Run([](detail::SheetRun& run) {
    run.Press(WizardButton::kNext);
    run.Press(WizardButton::kBack);
    run.Press(WizardButton::kNext);
  });
  // init is logged only the first time a page is shown. Leaving a page logs its next or back
  // answer before kill. Returning to 121 logs "active 121" with no second init.
  EXPECT_THAT(log_, ElementsAre("init 121", "active 121", "next 121", "kill 121", "init 112", "active 112",
                                "back 112", "kill 112", "active 121", "next 121", "kill 121", "active 112"));
  EXPECT_THAT(observer_.shown, ElementsAre(121u, 112u, 121u, 112u));
}

TEST_F(SheetRunTest, FinishAndCancelCloseOnlyWhenThePageAgrees) {
  // With PSWIZB_FINISH alone, page 120 offers Finish in place of Next. Pressing Next there
  // therefore returns false.
  third_.buttons = PSWIZB_FINISH;
  // Because Finish is refused, the sheet stays open and 120 remains the active page.
  third_.acceptFinish = false;
  EXPECT_EQ(Run([](detail::SheetRun& run) {
              run.Press(WizardButton::kNext);
              run.Press(WizardButton::kNext);
              EXPECT_FALSE(run.Press(WizardButton::kNext)); // Finish has taken its place
              run.Press(WizardButton::kFinish);
            }),
            120u);
  third_.acceptFinish = true;
  Run([](detail::SheetRun& run) {
    run.Press(WizardButton::kNext);
    run.Press(WizardButton::kNext);
    run.Press(WizardButton::kFinish);
  });
  EXPECT_TRUE(closed_);
  EXPECT_EQ(result_, ID_WIZFINISH);
  // When the first page refuses cancel, the sheet stays open on 121.
  first_.acceptCancel = false;
  EXPECT_EQ(Run([](detail::SheetRun& run) { run.Press(WizardButton::kCancel); }), 121u);
  first_.acceptCancel = true;
  Run([](detail::SheetRun& run) { run.Press(WizardButton::kCancel); });
  EXPECT_EQ(result_, IDCANCEL);
}

TEST_F(SheetRunTest, ButtonsFollowTheFlagsAndTheActivePagesHelp) {
  struct Case {
    unsigned flags;
    bool back, next, finishShown, finish;
  };
  // Each row gives the flags page 121 sets on activation, followed by the expected Back, Next,
  // Finish-shown and Finish-enabled states. For example, PSWIZB_BACK | PSWIZB_DISABLEDFINISH gives
  // Back enabled, Finish shown in Next's place, and Finish disabled.
  const Case cases[] = {
      {PSWIZB_NEXT, false, true, false, false},
      {PSWIZB_BACK | PSWIZB_NEXT, true, true, false, false},
      {PSWIZB_FINISH, false, false, true, true},
      {PSWIZB_BACK | PSWIZB_DISABLEDFINISH, true, false, true, false},
  };
  // Only 112 loses Help. In every table case Help is enabled because 121 is active, and it is
  // disabled after the move to 112.
  second_.SetHasHelp(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    first_.buttons = c.flags;
    Run([&](detail::SheetRun& run) {
      EXPECT_EQ(run.IsEnabled(WizardButton::kBack), c.back);
      EXPECT_EQ(run.IsEnabled(WizardButton::kNext), c.next);
      EXPECT_EQ(run.IsVisible(WizardButton::kFinish), c.finishShown);
      EXPECT_EQ(run.IsVisible(WizardButton::kNext), !c.finishShown);
      EXPECT_EQ(run.IsEnabled(WizardButton::kFinish), c.finish);
      EXPECT_TRUE(run.IsEnabled(WizardButton::kCancel));
      EXPECT_TRUE(run.IsEnabled(WizardButton::kHelp));
    });
  }
  first_.buttons = PSWIZB_NEXT;
  Run([](detail::SheetRun& run) {
    run.Press(WizardButton::kNext);
    EXPECT_TRUE(run.IsVisible(WizardButton::kHelp));
    EXPECT_FALSE(run.IsEnabled(WizardButton::kHelp));
    EXPECT_FALSE(run.Press(WizardButton::kHelp));
  });
}

TEST_F(SheetRunTest, TheUsersCheckChangeNamesItsEntryAndMakesItCurrent) {
  // This page attaches the check list at 1014 with three entries and selection 0. Its OnInitDialog
  // does not log, so the log starts with "active 112".
  struct ListPage : ScriptedPage {
    using ScriptedPage::ScriptedPage;
    bool OnInitDialog() override {
      list.Attach(*this, 1014);
      for (const wchar_t* t : {L"A", L"B", L"C"}) list.AddString(t);
      list.SetCurSel(0);
      return true;
    }
    void OnCheckChange(std::uint32_t id, int index) override {
      log.push_back("checkchange " + std::to_string(id) + " " + std::to_string(index) + " cursel " +
                    std::to_string(list.GetCurSel()));
    }
    CheckListBox list;
  } page(112, log_);
  // The sheet has a single page and is separate from the fixture's sheet, so only this page's
  // calls reach log_.
  PropertySheet sheet(L"T");
  sheet.AddPage(&page);
  detail::SheetRun run(sheet, observer_, observer_);
  ASSERT_TRUE(run.Start());
  // Checking entry 2 notifies the page and also makes that entry current, as the logged "cursel 2"
  // shows.
  EXPECT_TRUE(run.UserSetCheck(1014, 2, true));
  EXPECT_FALSE(run.UserSetCheck(1014, 2, true)); // no change, no notification
  // Index 3 is past the three entries, so the call reports no change.
  EXPECT_FALSE(run.UserSetCheck(1014, 3, true));
  EXPECT_FALSE(run.UserSetCheck(1013, 0, true)); // a label has no boxes
  EXPECT_EQ(page.list.GetCheck(2), 1);
  EXPECT_THAT(log_, ElementsAre("active 112", "checkchange 1014 2 cursel 2"));
}

} // namespace
} // namespace zel::fw
