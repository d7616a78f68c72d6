#pragma once
// Builds a window's controls from a dialog template: one widget per control, placed at the
// template's position converted from dialog units with the window's font, and named
// "control-<id>" (the window itself "dialog-<id>") so that tests and pages can find them.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>

#include "framework/DialogTemplate.h"

namespace zel::fw::qt {

// Sizes `window` to the template, sets its title and creates the controls as its children.
// Returns the controls that have an id.
std::map<std::uint32_t, QWidget*> BuildDialog(QWidget& window, const DialogTemplate& dialog);

// Sets the text of a label, edit control, button or group box.
void SetControlText(QWidget* control, const QString& text);

QString ToQString(const std::wstring& text);

} // namespace zel::fw::qt
