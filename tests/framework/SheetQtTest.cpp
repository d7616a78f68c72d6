// The wizard as a real Qt window, offscreen: widgets from the templates, the keyboard (Space on the
// check list, Enter, Tab, Escape, F1), the buttons' states, right-to-left layout, masked and
// read-only fields, and the help window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"
#include "tests/framework/SheetDrivers.h"
#include "tests/framework/SheetTestPages.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test runs the real Qt sheet offscreen with no response file. The environment is set before
// backend_ is built. SetUp checks that the window back end was chosen and creates it, since the
// script's timer needs the application object.
class SheetQtTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(CurrentBackend(), Backend::kWindow);
    detail::ActiveBackend();
  }
  // Runs the sheet with `steps` played from a timer; returns its result.
  int Play(PropertySheet& sheet, std::vector<ModalScript::Action> steps) {
    ModalScript player(std::move(steps));
    const int result = sheet.DoModal();
    EXPECT_TRUE(player.Finished());
    return result;
  }

  EnvGuard env_{{"ZELINPLG_RESPONSES", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"}};
  FreshBackend backend_;
  LoadedResources resources_;
  ThreePageWizard wizard_;
};

// Widgets carry control-<id> as their object name; only the current page is searched, so an id on
// another page gives null.
template <typename T>
T* Control(QDialog& sheet, int id) {
  return CurrentPage(sheet)->findChild<T*>(QStringLiteral("control-%1").arg(id));
}

// Where a click toggles the box of `row`.
QPoint CheckBoxOf(QListWidget& list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualItemRect(list.item(row));
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.text = list.item(row)->text();
  return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

TEST_F(SheetQtTest, SpaceAndAClickOnAnotherRowsBoxNameTheEntryThatChanged) {
  QStringList shown;
  const int result =
      Play(wizard_.sheet, {ClickButton("next"), OnSheet([&](QDialog& sheet) {
                             auto* list = Control<QListWidget>(sheet, 1014);
                             for (int i = 0; i < list->count(); ++i) {
                               shown << list->item(i)->text() +
                                            (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
                             }
                             list->setFocus();
                             // Row 0, ALPHA, becomes current so that Space toggles it.
                             list->setCurrentRow(0);
                             QTest::keyClick(list, Qt::Key_Space);
                             // The current entry stays ALPHA while the box of GAMMA is clicked.
                             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckBoxOf(*list, 2));
                             shown << Control<QLineEdit>(sheet, 1024)->text();
                           }),
                           ClickButton("next"), ClickButton("finish")});
  EXPECT_EQ(result, ID_WIZFINISH);
  // Before any toggle only BETA is checked; 60 matches 10 + 20 + 30, the data values the logs give
  // ALPHA, BETA and GAMMA.
  EXPECT_EQ(shown, (QStringList{"NORVIK.ALPHA-", "NORVIK.BETA+", "NORVIK.GAMMA-", "60"}));
  // The click on GAMMA's box is logged for GAMMA, not for the current entry.
  EXPECT_THAT(wizard_.log, ElementsAre("init 121", "active 121", "next 121", "init 112", "active 112",
                                       "checkchange 1014 NORVIK.ALPHA on data 10 cursel 0",
                                       "checkchange 1014 NORVIK.GAMMA on data 30 cursel 2",
                                       "next NORVIK.ALPHA NORVIK.BETA NORVIK.GAMMA at 112", "init 120",
                                       "active 120", "finish 120"));
}

// Focus starts on edit 1015 of page 121, where Enter presses Next. On page 112 it starts on the
// check list, and Tab follows the template to edit 1024, then to Back. Escape asks the cancel
// question.
TEST_F(SheetQtTest, EnterPressesTheDefaultButtonTabFollowsTheTemplateEscapeCancels) {
  QStringList focus;
  const auto focused = [&] { focus << QApplication::focusWidget()->objectName(); };
  const int result = Play(wizard_.sheet, {OnSheet([&](QDialog&) {
                                            focused();
                                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                          }),
                                          OnSheet([&](QDialog& sheet) {
                                            focused();
                                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                            focused();
                                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                            focused();
                                            QTest::keyClick(&sheet, Qt::Key_Escape);
                                          }),
                                          AnswerBox("yes")});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(focus, (QStringList{"control-1015", "control-1014", "control-1024", "button-back"}));
  EXPECT_THAT(wizard_.log, ElementsAre("init 121", "active 121", "next 121", "init 112", "active 112",
                                       "querycancel yes 112"));
}

TEST_F(SheetQtTest, ButtonsFollowTheFlagsAndFinishTakesThePlaceOfNext) {
  struct State {
    bool backEnabled, nextShown, finishShown, finishEnabled, finishDefault, helpShown, helpEnabled;
    QString title;
  } first{}, last{};
  // Reads every button flag and the title at one moment; the buttons are found by name on the
  // sheet, not on the page.
  const auto read = [](QDialog& sheet, State& s) {
    s = {SheetButton(sheet, "back")->isEnabled(),   !SheetButton(sheet, "next")->isHidden(),
         !SheetButton(sheet, "finish")->isHidden(), SheetButton(sheet, "finish")->isEnabled(),
         SheetButton(sheet, "finish")->isDefault(), !SheetButton(sheet, "help")->isHidden(),
         SheetButton(sheet, "help")->isEnabled(),   sheet.windowTitle()};
  };
  // Two Nexts go from page 121 to 120, where the last state is read before Finish.
  Play(wizard_.sheet,
       {OnSheet([&](QDialog& sheet) { read(sheet, first); }), ClickButton("next"), ClickButton("next"),
        OnSheet([&](QDialog& sheet) { read(sheet, last); }), ClickButton("finish")});
  EXPECT_FALSE(first.backEnabled);
  EXPECT_TRUE(first.nextShown);
  EXPECT_FALSE(first.finishShown);
  EXPECT_TRUE(first.helpEnabled);
  EXPECT_EQ(first.title, "Plug-ins That Cannot Be Installed");
  EXPECT_FALSE(last.backEnabled);
  EXPECT_FALSE(last.nextShown);
  // On the last page Finish stands where Next was: shown, enabled and the default.
  EXPECT_TRUE(last.finishShown && last.finishEnabled && last.finishDefault);
  EXPECT_TRUE(last.helpShown);
  // Help stays shown but is disabled on this page.
  EXPECT_FALSE(last.helpEnabled);
  EXPECT_EQ(last.title, "Plug-in Installation Complete");
}

TEST_F(SheetQtTest, RightToLeftMirrorsThePageAndTheButtonRow) {
  struct Seen {
    Qt::LayoutDirection direction;
    QRect label, list;
    int pageWidth;
    int backX, nextX;
  };
  std::vector<Seen> seen;
  // Each pass builds its own page and sheet, so the window is made anew with the direction set
  // before DoModal.
  for (bool rtl : {false, true}) {
    PageLog log;
    ChoicePage page(log, true);
    DirectionSheet sheet;
    sheet.rtl = rtl;
    sheet.AddPage(&page);
    Play(sheet,
         {OnSheet([&](QDialog& dialog) {
            seen.push_back({dialog.layoutDirection(), Control<QLabel>(dialog, 1013)->geometry(),
                            Control<QListWidget>(dialog, 1014)->geometry(), CurrentPage(dialog)->width(),
                            SheetButton(dialog, "back")->mapTo(&dialog, QPoint()).x(),
                            SheetButton(dialog, "next")->mapTo(&dialog, QPoint()).x()});
          }),
          ClickButton("cancel"), AnswerBox("yes")});
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].direction, Qt::LeftToRight);
  EXPECT_EQ(seen[1].direction, Qt::RightToLeft);
  for (auto member : {&Seen::label, &Seen::list}) {
    const QRect ltr = seen[0].*member, rtl = seen[1].*member;
    // Mirroring keeps size and y and reflects x within the page: a widget at x 10, 100 wide, on a
    // 400-wide page lands at 400 - 10 - 100 = 290.
    EXPECT_EQ(rtl.x(), seen[0].pageWidth - ltr.x() - ltr.width());
    EXPECT_EQ(rtl.y(), ltr.y());
    EXPECT_EQ(rtl.size(), ltr.size());
  }
  // Left to right, Back sits left of Next; right to left, the row is reversed.
  EXPECT_LT(seen[0].backX, seen[0].nextX);
  EXPECT_GT(seen[1].backX, seen[1].nextX);
}

TEST_F(SheetQtTest, MaskedAndReadOnlyFieldsAndASortedListComeFromTheTemplate) {
  // Template 900 of the test library makes 901 masked, 902 read-only and 903 a sorted list; the
  // page sets none of that.
  LoadedResources test("testres", "ZELTEST.DLL");
  struct SignOn : PropertyPage {
    SignOn() : PropertyPage(900) {}
    bool OnInitDialog() override {
      SetDlgItemText(902, L"TARNUSER");
      list.Attach(*this, 903);
      for (const wchar_t* name : {L"gamma", L"Alpha", L"beta"}) list.AddString(name);
      return true;
    }
    CheckListBox list;
  } page;
  PropertySheet sheet(L"T");
  sheet.AddPage(&page);
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  bool readOnly = false;
  QStringList entries;
  std::wstring typed;
  Play(sheet, {OnSheet([&](QDialog& dialog) {
                 auto* secret = Control<QLineEdit>(dialog, 901);
                 echo = secret->echoMode();
                 QTest::keyClicks(secret, "pw");
                 // The masked field still gives the page the typed text.
                 typed = page.GetDlgItemText(901);
                 readOnly = Control<QLineEdit>(dialog, 902)->isReadOnly();
                 auto* list = Control<QListWidget>(dialog, 903);
                 for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
               }),
               ClickButton("cancel")});
  EXPECT_EQ(echo, QLineEdit::Password);
  EXPECT_EQ(typed, L"pw");
  EXPECT_TRUE(readOnly);
  // The entries come out sorted without case, though they were added in another order.
  EXPECT_EQ(entries, (QStringList{"Alpha", "beta", "gamma"}));
}

TEST_F(SheetQtTest, F1OpensAWindowNamingTheHelpFileAndTopic) {
  QString text;
  Play(wizard_.sheet,
       {OnSheet([](QDialog& sheet) { QTest::keyClick(&sheet, Qt::Key_F1); }), OnSheet([&](QDialog& sheet) {
          auto* help = sheet.findChild<QDialog*>("help");
          if (help) text = help->findChild<QLabel*>("help-text")->text();
          if (help) help->close();
        }),
        ClickButton("cancel"), AnswerBox("yes")});
  EXPECT_THAT(text.toStdString(), HasSubstr("C:\\Vantix\\MRI2924\\zelinplg.hlp"));
  EXPECT_THAT(text.toStdString(), HasSubstr("w95sec"));
  EXPECT_THAT(text.toStdString(), HasSubstr("131193"));
  // Help is logged for page 121 before the cancel question.
  EXPECT_THAT(wizard_.log, ElementsAre("init 121", "active 121", "help 121", "querycancel yes 121"));
}

TEST_F(SheetQtTest, ASheetWithoutPagesShowsNoWindow) {
  PropertySheet empty(L"Nothing");
  bool shown = false;
  // The single shot can fire only in an event loop; if DoModal ran one with a window, it would see
  // the sheet.
  QTimer::singleShot(0, [&] { shown = ShownSheet() != nullptr; });
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
  // Runs the single shot in case DoModal ran no event loop, so shown is settled before it is
  // checked.
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_EQ(ShownSheet(), nullptr);
}

} // namespace
} // namespace zel::fw
