#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/qt/DialogBuilder.h"
#include "framework/qt/QtBackend.h"

namespace zel::fw::qt {
namespace {

// The dialog's controls, named so that tests can find them.
struct SignonControls {
  QLabel* system = nullptr;
  QLabel* reason = nullptr;
  QLineEdit* user = nullptr;
  QLineEdit* password = nullptr;
  QCheckBox* useDefault = nullptr;
};

QLineEdit* MakeEdit(QWidget* parent, const char* name, std::size_t maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (maxLength > 0) edit->setMaxLength(static_cast<int>(maxLength));
  return edit;
}

SignonControls Build(QDialog& dialog, const CredentialPrompt& prompt) {
  SignonControls c;
  dialog.setObjectName(QStringLiteral("signon"));
  dialog.setWindowTitle(QStringLiteral("Sign On"));
  auto* layout = new QVBoxLayout(&dialog);
  c.system = new QLabel(QStringLiteral("Sign on to ") + ToQString(prompt.systemName), &dialog);
  c.system->setObjectName(QStringLiteral("signon-system"));
  layout->addWidget(c.system);
  c.reason = new QLabel(ToQString(prompt.reason), &dialog);
  c.reason->setObjectName(QStringLiteral("signon-reason"));
  c.reason->setWordWrap(true);
  c.reason->setVisible(!prompt.reason.empty());
  layout->addWidget(c.reason);

  auto* form = new QFormLayout;
  c.user = MakeEdit(&dialog, "signon-user", prompt.maxLength);
  c.user->setText(ToQString(prompt.user));
  form->addRow(QStringLiteral("&User ID:"), c.user);
  c.password = MakeEdit(&dialog, "signon-password", prompt.maxLength);
  c.password->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("&Password:"), c.password);
  layout->addLayout(form);

  c.useDefault = new QCheckBox(QStringLiteral("Use the &default password"), &dialog);
  c.useDefault->setObjectName(QStringLiteral("signon-default"));
  layout->addWidget(c.useDefault);
  // The default password takes the place of the one typed.
  QObject::connect(c.useDefault, &QCheckBox::toggled, c.password, &QWidget::setDisabled);
  c.useDefault->setChecked(prompt.useDefaultPassword);
  c.password->setDisabled(prompt.useDefaultPassword);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  (prompt.user.empty() ? c.user : c.password)->setFocus();
  return c;
}

} // namespace

bool PromptForCredentials(QWidget* parent, const CredentialPrompt& prompt, Credentials& answer) {
  QDialog dialog(parent);
  dialog.setModal(true);
  const SignonControls c = Build(dialog, prompt);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted) {
    answer.user = c.user->text().toStdWString();
    answer.useDefaultPassword = c.useDefault->isChecked();
    if (!answer.useDefaultPassword) answer.password = c.password->text().toStdWString();
  }
  c.password->clear();
  return accepted;
}

} // namespace zel::fw::qt
