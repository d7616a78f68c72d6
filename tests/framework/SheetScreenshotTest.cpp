// Pictures of the wizard's pages and of both progress windows, rendered offscreen from each
// language's templates and texts: English left to right, Hebrew right to left. They are saved under
// build/screenshots (scripts/screenshots) for a person to look at; the test itself checks that
// every text fits its control at the default font, so a template that cuts a text off fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"
#include "tests/framework/SheetDrivers.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using resources::LoadString;

std::wstring WithId(std::uint32_t id, const std::wstring& plugin) {
  std::wstring text = LoadString(id);
  const std::size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, plugin);
  return text;
}

// The pages as the tool fills them, with sample plug-ins, from the current library's strings.
struct ReportDemo : PropertyPage {
  ReportDemo() : PropertyPage(121) {}
  bool OnInitDialog() override {
    SetDlgItemText(1016, LoadString(4012));
    report.Attach(*this, 1015);
    report.ShowBothScrollBars();
    report.SetWindowText(LoadString(4036) + LoadString(4028) + L"\r\n  NORVIK.ATLAS\r\n" + LoadString(4037) +
                         L"\r\n    " + LoadString(4072) + L"\r\n    " + LoadString(4078) + L"\r\n\r\n" +
                         LoadString(4036) + WithId(4020, L"NORVIK.TELEMETRY"));
    return true;
  }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    return true;
  }
  Edit report;
};

struct ChoiceDemo : PropertyPage {
  ChoiceDemo() : PropertyPage(112) { SetHasHelp(false); }
  bool OnInitDialog() override {
    SetWindowText(LoadString(4025));
    SetDlgItemText(1013, LoadString(4027));
    list.Attach(*this, 1014);
    for (const wchar_t* id : {L"NORVIK.LEDGER", L"NORVIK.NOTES", L"NORVIK.COUNSEL"}) list.AddString(id);
    list.SetCheck(0, 1);
    list.SetCheck(2, 1);
    list.SetCurSel(1);
    SetDlgItemText(1024, L"1250");
    return true;
  }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return true;
  }
  CheckListBox list;
};

struct DoneDemo : PropertyPage {
  DoneDemo() : PropertyPage(120) { SetHasHelp(false); }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_FINISH);
    removed.Attach(*this, 1017);
    installed.Attach(*this, 1018);
    removed.AddString(L"NORVIK.NOTES");
    installed.AddString(L"NORVIK.LEDGER");
    installed.AddString(L"NORVIK.COUNSEL");
    return true;
  }
  ListBox removed, installed;
};

struct DemoSheet : PropertySheet {
  explicit DemoSheet(bool rightToLeft) : PropertySheet(LoadString(4025)), rtl(rightToLeft) {}
  bool OnInitDialog() override {
    SetRightToLeft(rtl);
    return true;
  }
  bool rtl;
};

struct Language {
  const char* directory;
  bool rightToLeft;
  const char* prefix;
};

class SheetScreenshotTest : public ::testing::TestWithParam<Language> {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(dir_));
    detail::ActiveBackend();
  }

  void Save(QWidget& window, const std::string& name) {
    const QString path = dir_ + "/" + GetParam().prefix + "-" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    CheckTextsFit(window, name);
  }

  // Every label shows its whole text: its wrapped height fits the height the template gives it.
  static void CheckTextsFit(QWidget& window, const std::string& name) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
      EXPECT_LE(label->heightForWidth(label->width()), label->height())
          << name << ": " << label->objectName().toStdString() << " cuts off \"" << label->text().toStdString() << "\"";
      if (!label->wordWrap()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << name;
      }
    }
  }

  EnvGuard env_{{"ZELINPLG_RESPONSES", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"}};
  FreshBackend backend_;
  LoadedResources resources_{GetParam().directory};
  QString dir_ = QString(ZEL_BIN_DIR) + "/../screenshots";
};

TEST_P(SheetScreenshotTest, EveryPage) {
  ReportDemo report;
  ChoiceDemo choice;
  DoneDemo done;
  DemoSheet sheet(GetParam().rightToLeft);
  for (PropertyPage* page : std::initializer_list<PropertyPage*>{&report, &choice, &done}) sheet.AddPage(page);
  sheet.SetWizardMode();
  std::vector<ModalScript::Action> steps;
  for (const char* page : {"page-121-dependencies", "page-112-selection", "page-120-completion"}) {
    steps.push_back(OnSheet([this, page](QDialog& dialog) {
      EXPECT_EQ(dialog.layoutDirection(), GetParam().rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
      Save(dialog, page);
    }));
    steps.push_back(ClickButton(std::string(page) == "page-120-completion" ? "finish" : "next"));
  }
  ModalScript player(std::move(steps));
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_TRUE(player.Finished());
}

QWidget* TopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return w;
  }
  return nullptr;
}

TEST_P(SheetScreenshotTest, BothProgressWindows) {
  // The progress windows follow the desktop's direction.
  const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
  QGuiApplication::setLayoutDirection(GetParam().rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  {
    ProgressWindow status(109, 1000, 0, kDesktop);
    status.SetRange(0, 3);
    status.SetStep(1);
    status.StepIt();
    ASSERT_NE(TopLevel("dialog-109"), nullptr);
    Save(*TopLevel("dialog-109"), "progress-109-status");
  }
  {
    ProgressWindow install(122, 1020, 1022, kDesktop);
    install.SetRange(0, 3);
    install.SetStep(1);
    install.StepIt();
    install.StepIt();
    install.SetText(WithId(4062, L"NORVIK.LEDGER"));
    QWidget* window = TopLevel("dialog-122");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->layoutDirection(), GetParam().rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Save(*window, "progress-122-install");
  }
  QGuiApplication::setLayoutDirection(before);
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetScreenshotTest,
                         ::testing::Values(Language{"MRI2924", false, "ltr-MRI2924"},
                                           Language{"MRI2961", true, "rtl-MRI2961"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(info.param.rightToLeft ? "RightToLeft" : "LeftToRight");
                         });

} // namespace
} // namespace zel::fw
