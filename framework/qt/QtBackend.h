#pragma once
// The Qt back end: real windows through Qt 6 Widgets.
#include <QWidget>
#include <memory>
#include <string>

#include "framework/Backend.h"

namespace zel::fw::qt {

// A modal message box owned by `parent` (null: no owner); returns the button pressed.
Answer ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& title,
                      Buttons buttons);

// Shows `sheet` modally (QtSheet.cpp); returns its result.
int RunSheet(PropertySheet& sheet);

// A small modeless window naming the help file and topic asked for (QtHelp.cpp).
bool ShowHelp(QWidget* parent, const HelpRequest& request);

// A modeless progress window built from the request's template (QtProgress.cpp).
std::unique_ptr<ProgressWindow::Impl> MakeProgress(const detail::ProgressRequest& request);

} // namespace zel::fw::qt
