#include "framework/qt/QtBackend.h"

#include <cstdlib>

#include "framework/qt/QtApplication.h"
#include "framework/qt/QtWindow.h"

namespace zel::fw::qt {
namespace {

class QtBackend : public detail::BackendImpl {
public:
  QtBackend() { EnsureApplication(); }

  Answer ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                        Buttons buttons) override {
    return qt::ShowMessageBox(WidgetOf(owner), text, title, buttons);
  }

  bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt, Credentials& answer) override {
    return qt::PromptForCredentials(WidgetOf(owner), prompt, answer);
  }

  std::unique_ptr<ProgressWindow::Impl> CreateProgress(const detail::ProgressRequest& request) override {
    return MakeProgress(request);
  }

  int RunSheet(PropertySheet& sheet) override { return qt::RunSheet(sheet); }

  bool ShowHelp(Window* owner, const HelpRequest& request) override {
    return qt::ShowHelp(WidgetOf(owner), request);
  }
};

} // namespace
} // namespace zel::fw::qt

namespace zel::fw::detail {

std::unique_ptr<BackendImpl> MakeWindowBackend() { return std::make_unique<qt::QtBackend>(); }

const wchar_t* WindowSystemNeeded() { return L"a display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)"; }

bool WindowSystemAvailable() {
  for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(display);
    if (value && *value) return true;
  }
  return false;
}

} // namespace zel::fw::detail
