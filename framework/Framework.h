#pragma once
// The application framework the tool is written against: application start and exit, the resource
// module (strings and dialog templates by number), message boxes and modeless progress windows.
// The wizard's property sheet is in PropertySheet.h, help calls in Help.h. Back ends: headless (response file + transcript)
// and qt; the choice is made once per process, at the first window (CurrentBackend below;
// docs/framework.md describes the response file and the transcript).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/DialogTemplate.h"
#include "framework/ResourceStrings.h"

namespace zel::fw {

// ---------------------------------------------------------------------------------------------
// Windows that own a message box or a dialog.
class Window;                            // opaque; a dialog or sheet of a back end
inline Window* const kDesktop = nullptr; // the desktop window / no owner

enum class Buttons { kOk, kYesNo, kRetryCancel };
// The IDOK... values of the platform, so that callers can compare with the usual numbers.
enum class Answer : int { kOk = 1, kCancel = 2, kRetry = 4, kYes = 6, kNo = 7 };

// MessageBox: shows `text` titled `title` and returns the button pressed. A box that cannot be
// shown or answered (no display and no response file, or a response file without an answer for
// it) reports that on standard error and returns the answer closing the box gives: Cancel where
// the box has a Cancel button, else its first button (OK, Yes).
Answer MessageBox(Window* owner, const std::wstring& text, const std::wstring& title, Buttons buttons);

// ---------------------------------------------------------------------------------------------
// The credential prompt: a modal dialog that asks for a user ID and a password to sign on to a
// system, as the platform's own credential dialog does.
struct CredentialPrompt {
  std::wstring systemName;         // the system signed on to, shown in the dialog
  std::wstring user;               // the user ID the dialog starts with (an earlier entry)
  bool useDefaultPassword = false; // the starting state of the default-password check box
  std::wstring reason;             // why the dialog asks again; empty the first time
  std::size_t maxLength = 0;       // the most characters the edits take (0: no limit); a hint
                                   // for a dialog with edits, so the caller still checks
};

// What the user entered. The password is wiped from memory when the object goes; it is never
// written anywhere (a transcript shows it masked).
struct Credentials {
  Credentials() = default;
  ~Credentials();
  Credentials(const Credentials&) = delete;
  Credentials& operator=(const Credentials&) = delete;

  std::wstring user;
  std::wstring password;           // empty when useDefaultPassword is set
  bool useDefaultPassword = false; // sign on with the default password of `user`
};

// Shows the dialog owned by `owner` and waits. True with the entries when the user chose OK;
// false when the dialog was cancelled, or could not be shown or answered (no display and no
// response file, or no response line for it: reported on standard error, as for a message box).
bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt, Credentials& answer);

// ---------------------------------------------------------------------------------------------
// Resource module: where strings and dialog templates come from (the resource library once it is
// loaded and made current).
namespace resources {
// LoadLibrary, SetCurrent, Current, FreeLibrary and LoadString(id): ResourceStrings.h.
// Dialog template `id` of the current module; false when there is no module or no such dialog.
bool LoadDialog(std::uint32_t id, DialogTemplate& dialog);
} // namespace resources

// ---------------------------------------------------------------------------------------------
// Libraries of code that the application loads at run time (a client product's library), as the
// framework's LoadLibrary and FreeLibrary. `path` is a Windows path. 0 when it cannot be loaded,
// with the platform's error code in `error` when given.
std::uintptr_t LoadLibrary(const std::wstring& path, std::uint32_t* error = nullptr);
void FreeLibrary(std::uintptr_t library);

// ---------------------------------------------------------------------------------------------
// A modeless dialog with a progress bar and, optionally, a text line, created from a dialog
// template of the current resource module (109 and 122). Destroying the object destroys the window.
class ProgressWindow {
public:
  // `templateId` names the dialog; `barId` its progress bar control; `textId` its text control
  // (0 when it has none).
  ProgressWindow(std::uint32_t templateId, std::uint32_t barId, std::uint32_t textId, Window* owner);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void SetRange(int low, int high);
  void SetStep(int step);
  void StepIt();
  void SetText(const std::wstring& text);
  void CenterWindow();
  // False when the template or its bar could not be found; the calls above then change nothing.
  bool IsCreated() const;
  // The window, as the owner of a message box.
  Window* AsWindow();

  class Impl;

private:
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------------------------
// Writes `message` as one line on standard error, after the program's name: for what must be said
// where nothing else can say it (an install log that cannot be written, a response file refused).
void ReportError(const std::wstring& message);

// ---------------------------------------------------------------------------------------------
// Application object: the framework calls InitInstance, then ExitInstance, whose result becomes the
// process exit code.
class Application {
public:
  virtual ~Application() = default;
  virtual bool InitInstance() = 0;
  virtual int ExitInstance() = 0;

  // The application's help file path; set by start-up.
  void SetHelpFilePath(const std::wstring& path) { helpFilePath_ = path; }
  const std::wstring& HelpFilePath() const { return helpFilePath_; }

private:
  std::wstring helpFilePath_;
};

// The exit code of a run that an exception ended (it is reported on standard error).
inline constexpr int kExitUnexpectedError = 3;

// Runs the application object: selects the back end, calls InitInstance and ExitInstance, and
// returns the exit code (kExitUnexpectedError when either threw).
int Run(Application& app, int argc, char** argv);

// The back end that shows windows in this process. Chosen at the first need: headless when
// ZELINPLG_RESPONSES names a response file, the build's window back end (qt on Linux) when it can
// show windows, none otherwise (a window that must be shown then fails with a message on standard
// error and its default answer).
enum class Backend { kNone, kHeadless, kWindow };
Backend CurrentBackend();

} // namespace zel::fw
