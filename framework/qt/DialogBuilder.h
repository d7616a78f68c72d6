#pragma once
// Builds a window's controls from a dialog template: one widget per control, placed at the
// template's position converted from dialog units with the window's font (rounded as the platform
// rounds), and named "control-<id>" (the window itself "dialog-<id>") so that tests and pages can
// find them.
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>

#include "framework/DialogTemplate.h"

namespace zel::fw::qt {

// Sizes `window` to the template, sets its title and creates the controls as its children.
// Returns the controls that have an id.
std::map<std::uint32_t, QWidget*> BuildDialog(QWidget& window, const DialogTemplate& dialog);

// The size of `dialog` in pixels at `window`'s font.
QSize DialogSize(const QWidget& window, const DialogTemplate& dialog);

// Mirrors the window's children across its width: the layout of a right-to-left window, whose
// template positions count from the right edge.
void MirrorChildren(QWidget& window);

// Sets the text of a label, edit control, button or group box.
void SetControlText(QWidget* control, const QString& text);

QString ToQString(const std::wstring& text);

} // namespace zel::fw::qt
