#include <QMessageBox>

#include "framework/Answers.h"
#include "framework/qt/DialogBuilder.h"
#include "framework/qt/QtBackend.h"

namespace zel::fw::qt {
namespace {

QMessageBox::StandardButtons ButtonsOf(Buttons buttons) {
  switch (buttons) {
  case Buttons::kOk: return QMessageBox::Ok;
  case Buttons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
  case Buttons::kRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButton FirstButton(Buttons buttons) {
  switch (buttons) {
  case Buttons::kOk: return QMessageBox::Ok;
  case Buttons::kYesNo: return QMessageBox::Yes;
  case Buttons::kRetryCancel: return QMessageBox::Retry;
  }
  return QMessageBox::Ok;
}

bool AnswerOf(int button, Answer& answer) {
  switch (button) {
  case QMessageBox::Ok: answer = Answer::kOk; return true;
  case QMessageBox::Cancel: answer = Answer::kCancel; return true;
  case QMessageBox::Yes: answer = Answer::kYes; return true;
  case QMessageBox::No: answer = Answer::kNo; return true;
  case QMessageBox::Retry: answer = Answer::kRetry; return true;
  default: return false;
  }
}

} // namespace

Answer ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& title, Buttons buttons) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), ButtonsOf(buttons), parent);
  box.setObjectName(QStringLiteral("messagebox"));
  box.setDefaultButton(FirstButton(buttons));
  Answer answer = DefaultAnswer(buttons);
  if (!AnswerOf(box.exec(), answer)) answer = DefaultAnswer(buttons);
  return answer;
}

} // namespace zel::fw::qt
