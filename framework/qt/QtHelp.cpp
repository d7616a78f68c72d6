// There is no viewer for the platform's help files here: a help request opens a small window that
// names the help file, its window type and the topic asked for.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/qt/DialogBuilder.h"
#include "framework/qt/QtApplication.h"
#include "framework/qt/QtBackend.h"

namespace zel::fw::qt {

bool ShowHelp(QWidget* parent, const HelpRequest& request) {
  EnsureApplication();
  // Modeless, as a help viewer is a program of its own: the page goes on while it is open.
  auto* window = new QDialog(parent);
  window->setObjectName(QStringLiteral("help"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Help"));
  QString text = QStringLiteral("Help file: %1\n").arg(ToQString(request.file));
  if (!request.window.empty()) text += QStringLiteral("Window: %1\n").arg(ToQString(request.window));
  text += request.command == HELP_CONTEXT
              ? QStringLiteral("Topic: %1").arg(static_cast<qulonglong>(request.data))
              : QStringLiteral("Command %1, data %2")
                    .arg(request.command)
                    .arg(static_cast<qulonglong>(request.data));
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("help-text"));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(label);
  layout->addWidget(buttons);
  window->show();
  Refresh();
  return true;
}

} // namespace zel::fw::qt
