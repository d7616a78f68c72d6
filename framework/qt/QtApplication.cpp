#include "framework/qt/QtApplication.h"

#include <QEventLoop>

namespace zel::fw::qt {

QApplication& EnsureApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  // Only the program name is passed: the tool's own switches are not Qt's business.
  static int argc = 1;
  static char name[] = "zelinplg";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

void Refresh() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace zel::fw::qt
