#pragma once
#include <QApplication>

namespace zel::fw::qt {

// The process's application object, made at the first need and kept until the process ends (Qt
// allows one per process, and a window may be asked for again after a back end was replaced).
QApplication& EnsureApplication();

// Lets queued paints and layout run, so that a modeless window shows its latest state while the
// caller keeps working on the same thread.
void Refresh();

} // namespace zel::fw::qt
