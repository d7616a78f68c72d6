// Pictures of the wizard's pages and of both progress windows, rendered offscreen from each
// language's templates and texts: English left to right, Hebrew right to left. They are saved under
// build/screenshots (scripts/screenshots) for a person to look at; the test itself checks that
// every text fits its control at the default font, so a template that cuts a text off fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"
#include "tests/framework/SheetDemoPages.h"
#include "tests/framework/SheetDrivers.h"

namespace zel::fw {
namespace {

using namespace testing_support;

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
          << name << ": " << label->objectName().toStdString() << " cuts off \""
          << label->text().toStdString() << "\"";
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
  DemoWizard wizard(GetParam().rightToLeft);
  std::vector<ModalScript::Action> steps;
  for (const char* page : {"page-121-dependencies", "page-112-selection", "page-120-completion"}) {
    steps.push_back(OnSheet([this, page](QDialog& dialog) {
      EXPECT_EQ(dialog.layoutDirection(), GetParam().rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
      Save(dialog, page);
    }));
    steps.push_back(ClickButton(std::string(page) == "page-120-completion" ? "finish" : "next"));
  }
  ModalScript player(std::move(steps));
  EXPECT_EQ(wizard.sheet.DoModal(), ID_WIZFINISH);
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
