#pragma once
// The Qt back end: real windows through Qt 6 Widgets.
#include <QWidget>
#include <memory>
#include <string>

#include "framework/Backend.h"

namespace zel::fw::qt {

// A modal message box owned by `parent` (null: no owner); returns the button pressed.
Answer ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& title, Buttons buttons);

// The modal sign-on dialog owned by `parent` (QtSignon.cpp): the system's name, a user ID edit, a
// masked password edit, a default-password check box, OK and Cancel. True when OK was chosen.
bool PromptForCredentials(QWidget* parent, const CredentialPrompt& prompt, Credentials& answer);

// Shows `sheet` modally (QtSheet.cpp); returns its result.
int RunSheet(PropertySheet& sheet);

// A small modeless window naming the help file and topic asked for (QtHelp.cpp).
bool ShowHelp(QWidget* parent, const HelpRequest& request);

// A modeless progress window built from the request's template (QtProgress.cpp).
std::unique_ptr<ProgressWindow::Impl> MakeProgress(const detail::ProgressRequest& request);

} // namespace zel::fw::qt
