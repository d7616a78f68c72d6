#pragma once
// What the Qt back end's windows add to fw::Window: their widget, so that a window can own a
// message box or a dialog.
#include <QWidget>

#include "framework/Window.h"

namespace zel::fw::qt {

class QtWidgetOwner {
public:
  virtual ~QtWidgetOwner() = default;
  virtual QWidget* Widget() const = 0;
};

// The widget of an owner window, or null for the desktop or a window of another back end.
inline QWidget* WidgetOf(Window* owner) {
  auto* holder = dynamic_cast<QtWidgetOwner*>(owner);
  return holder ? holder->Widget() : nullptr;
}

} // namespace zel::fw::qt
