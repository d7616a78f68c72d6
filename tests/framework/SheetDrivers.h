#pragma once
// Playing the user of a wizard on the Qt back end: a script of steps (SheetScripts.h) becomes real
// key presses and clicks, run from a timer inside the modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <vector>

#include "tests/framework/SheetScripts.h"

namespace zel::fw::testing_support {

inline QDialog* ShownSheet() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "sheet" && w->isVisible()) return qobject_cast<QDialog*>(w);
  }
  return nullptr;
}

// The sheet, when it is the window that takes input now (no message box over it).
inline QDialog* SheetReady() {
  QDialog* sheet = ShownSheet();
  return sheet && QApplication::activeModalWidget() == sheet ? sheet : nullptr;
}

inline QWidget* CurrentPage(QDialog& sheet) {
  auto* stack = sheet.findChild<QStackedWidget*>();
  return stack ? stack->currentWidget() : nullptr;
}

inline QPushButton* SheetButton(QDialog& sheet, const std::string& name) {
  return sheet.findChild<QPushButton*>(QString::fromStdString("button-" + name));
}

// Runs steps from a timer while modal loops run. A step acts once it is ready; its action may open
// a nested modal loop (a message box), in which the next steps go on. A step that is not ready for
// seconds fails the test and ends the sheet, so a test cannot hang.
class ModalScript {
public:
  struct Action {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  explicit ModalScript(std::vector<Action> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
  }
  bool Finished() const { return next_ == steps_.size(); }

private:
  void Tick() {
    if (Finished()) return;
    const std::size_t current = next_;
    if (steps_[current].ready()) {
      ++next_;
      waited_ = 0;
      // From a timer of its own: Qt does not fire a timer again while its own event is still being
      // handled, and the action may open a modal loop in which the script has to go on.
      QTimer::singleShot(0, steps_[current].act);
    } else if (++waited_ > 1000) {
      ADD_FAILURE() << "step " << current + 1 << " of the script could not act";
      next_ = steps_.size();
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->done(QMessageBox::Cancel);
      if (QDialog* sheet = ShownSheet()) sheet->QDialog::done(0);
    }
  }

  std::vector<Action> steps_;
  std::size_t next_ = 0;
  int waited_ = 0;
  QTimer timer_;
};

// Presses a sheet button with the mouse.
inline ModalScript::Action ClickButton(const std::string& name) {
  auto find = [name]() -> QPushButton* {
    QDialog* sheet = SheetReady();
    QPushButton* button = sheet ? SheetButton(*sheet, name) : nullptr;
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
  };
  return {[find] { return find() != nullptr; }, [find] { QTest::mouseClick(find(), Qt::LeftButton); }};
}

// The page's check list that holds `text`, and the entry.
inline QListWidgetItem* FindEntry(const std::string& text, QListWidget*& list) {
  QDialog* sheet = SheetReady();
  QWidget* page = sheet ? CurrentPage(*sheet) : nullptr;
  if (!page) return nullptr;
  for (QListWidget* l : page->findChildren<QListWidget*>()) {
    const auto found = l->findItems(QString::fromStdString(text), Qt::MatchExactly);
    if (found.isEmpty()) continue;
    list = l;
    return found.front();
  }
  return nullptr;
}

// Makes `text` the current entry of the page's check list and toggles its box with Space.
inline ModalScript::Action ToggleWithSpace(const std::string& text) {
  return {[text] {
            QListWidget* list = nullptr;
            return FindEntry(text, list) != nullptr;
          },
          [text] {
            QListWidget* list = nullptr;
            QListWidgetItem* item = FindEntry(text, list);
            list->setFocus();
            list->setCurrentItem(item);
            QTest::keyClick(list, Qt::Key_Space);
          }};
}

inline ModalScript::Action AnswerBox(const std::string& answer) {
  return {[] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
          [answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box->button(answer == "yes"  ? QMessageBox::Yes
                        : answer == "no" ? QMessageBox::No
                                         : QMessageBox::Ok)
                ->click();
          }};
}

// Any other action, once the sheet takes input.
inline ModalScript::Action OnSheet(std::function<void(QDialog&)> act) {
  return {[] { return SheetReady() != nullptr; }, [act] { act(*SheetReady()); }};
}

// The script that plays `steps` on the Qt back end.
inline std::vector<ModalScript::Action> QtActions(const std::vector<Step>& steps) {
  std::vector<ModalScript::Action> actions;
  for (const Step& s : steps) {
    switch (s.kind) {
    case Step::kPress: actions.push_back(ClickButton(s.arg)); break;
    case Step::kCheck:
    case Step::kUncheck: actions.push_back(ToggleWithSpace(s.arg)); break;
    case Step::kAnswer: actions.push_back(AnswerBox(s.arg)); break;
    }
  }
  return actions;
}

} // namespace zel::fw::testing_support
