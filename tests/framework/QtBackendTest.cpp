// Real Qt windows, rendered offscreen: message boxes and the progress windows built from the
// resource library's templates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <set>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;

class QtBackendTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(CurrentBackend(), Backend::kWindow);
    detail::ActiveBackend(); // makes the application object, so timers can be set up
    ASSERT_NE(QApplication::instance(), nullptr);
  }

  EnvGuard env_{{"ZELINPLG_RESPONSES", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"}};
  FreshBackend backend_;
};

// Calls `act` with the message box as soon as it is shown modally (act must close it).
void WhenMessageBoxShown(std::function<void(QMessageBox&)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box && ++*tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (box)
      act(*box);
    else
      ADD_FAILURE() << "no message box was shown";
  });
  timer->start(10);
}

// Calls `act` with the sign-on dialog as soon as it is shown modally (act must close it).
void WhenSignonShown(std::function<void(QDialog&)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if ((!dialog || dialog->objectName() != "signon") && ++*tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (dialog)
      act(*dialog);
    else
      ADD_FAILURE() << "no sign-on dialog was shown";
  });
  timer->start(10);
}

// A picture with a single colour shows nothing: no text, no buttons.
std::size_t Colours(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

QWidget* TopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name) return w;
  }
  return nullptr;
}

TEST_F(QtBackendTest, AMessageBoxRendersOffscreenAndReturnsTheButtonPressed) {
  QString title, text;
  std::set<int> buttons;
  std::size_t colours = 0;
  bool visible = false;
  WhenMessageBoxShown([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    visible = box.isVisible();
    for (QAbstractButton* b : box.buttons()) buttons.insert(box.standardButton(b));
    colours = Colours(box);
    box.button(QMessageBox::Retry)->click();
  });
  EXPECT_EQ(MessageBox(kDesktop, L"There is not enough free disk space.", L"Stratos Plug-in Installation",
                       Buttons::kRetryCancel),
            Answer::kRetry);
  EXPECT_TRUE(visible);
  EXPECT_EQ(title, "Stratos Plug-in Installation");
  EXPECT_EQ(text, "There is not enough free disk space.");
  EXPECT_EQ(buttons, (std::set<int>{QMessageBox::Retry, QMessageBox::Cancel}));
  EXPECT_GT(colours, 2u);
}

struct ButtonCase {
  Buttons buttons;
  QMessageBox::StandardButton press;
  Answer expected;
};

TEST_F(QtBackendTest, EachButtonGivesItsAnswer) {
  const ButtonCase cases[] = {
      {Buttons::kOk, QMessageBox::Ok, Answer::kOk},
      {Buttons::kYesNo, QMessageBox::Yes, Answer::kYes},
      {Buttons::kYesNo, QMessageBox::No, Answer::kNo},
      {Buttons::kRetryCancel, QMessageBox::Cancel, Answer::kCancel},
  };
  for (const ButtonCase& c : cases) {
    WhenMessageBoxShown([&](QMessageBox& box) { box.button(c.press)->click(); });
    EXPECT_EQ(MessageBox(kDesktop, L"text", L"title", c.buttons), c.expected);
  }
}

TEST_F(QtBackendTest, TheInstallProgressWindowShowsItsBarAndTextAndOwnsMessageBoxes) {
  LoadedResources resources;
  {
    ProgressWindow progress(122, 1020, 1022, kDesktop);
    ASSERT_TRUE(progress.IsCreated());
    QWidget* window = TopLevel("dialog-122");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Stratos Plug-in Installation");
    auto* bar = window->findChild<QProgressBar*>("control-1020");
    auto* label = window->findChild<QLabel*>("control-1022");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(label, nullptr);

    progress.CenterWindow();
    progress.SetRange(0, 3);
    progress.SetStep(1);
    progress.StepIt();
    progress.SetText(L"Installing PLUGA...");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(label->text(), "Installing PLUGA...");
    EXPECT_GT(Colours(*window), 2u);

    QWidget* owner = nullptr;
    WhenMessageBoxShown([&](QMessageBox& box) {
      owner = box.parentWidget();
      box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(progress.AsWindow(), L"PLUGA could not be installed.", L"T", Buttons::kOk),
              Answer::kOk);
    EXPECT_EQ(owner, window);
  }
  QApplication::processEvents();
  EXPECT_EQ(TopLevel("dialog-122"), nullptr);
}

TEST_F(QtBackendTest, TheStatusWindowHasABarAndNoTextLine) {
  LoadedResources resources;
  ProgressWindow progress(109, 1000, 0, kDesktop);
  ASSERT_TRUE(progress.IsCreated());
  progress.SetRange(0, 2);
  progress.SetStep(1);
  progress.StepIt();
  progress.StepIt();
  progress.SetText(L"ignored");
  auto* bar = TopLevel("dialog-109")->findChild<QProgressBar*>("control-1000");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(bar->maximum(), 2);
}

// The sign-on dialog: the system's name and the reason shown, the user ID given, a masked
// password edit that the default-password box disables, and OK or Cancel.
TEST_F(QtBackendTest, TheSignonDialogAsksForUserAndMaskedPassword) {
  CredentialPrompt prompt;
  prompt.systemName = L"\\\\SYSTEM1";
  prompt.user = L"TARNUSER";
  prompt.reason = L"The password must be at most 9 characters.";
  prompt.maxLength = 9;
  QString system, reason, user;
  bool masked = false, reasonVisible = false;
  int maxLength = 0;
  WhenSignonShown([&](QDialog& dialog) {
    system = dialog.findChild<QLabel*>("signon-system")->text();
    auto* reasonLabel = dialog.findChild<QLabel*>("signon-reason");
    reason = reasonLabel->text();
    reasonVisible = reasonLabel->isVisible();
    auto* userEdit = dialog.findChild<QLineEdit*>("signon-user");
    user = userEdit->text();
    maxLength = userEdit->maxLength();
    auto* password = dialog.findChild<QLineEdit*>("signon-password");
    masked = password->echoMode() == QLineEdit::Password;
    userEdit->setText("BOSS");
    password->setText("Boss-Pw");
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Credentials answer;
  ASSERT_TRUE(PromptForCredentials(kDesktop, prompt, answer));
  EXPECT_EQ(system, "Sign on to \\\\SYSTEM1");
  EXPECT_EQ(reason, "The password must be at most 9 characters.");
  EXPECT_TRUE(reasonVisible);
  EXPECT_EQ(user, "TARNUSER");
  EXPECT_EQ(maxLength, 9);
  EXPECT_TRUE(masked);
  EXPECT_EQ(answer.user, L"BOSS");
  EXPECT_EQ(answer.password, L"Boss-Pw");
  EXPECT_FALSE(answer.useDefaultPassword);

  bool passwordEnabled = true;
  WhenSignonShown([&](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("signon-password")->setText("typed");
    dialog.findChild<QCheckBox*>("signon-default")->setChecked(true);
    passwordEnabled = dialog.findChild<QLineEdit*>("signon-password")->isEnabled();
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ASSERT_TRUE(PromptForCredentials(kDesktop, prompt, answer));
  EXPECT_FALSE(passwordEnabled);
  EXPECT_TRUE(answer.useDefaultPassword);
  EXPECT_EQ(answer.password, L"");

  WhenSignonShown([](QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_FALSE(PromptForCredentials(kDesktop, prompt, answer));
}

} // namespace
} // namespace zel::fw
