// The progress windows: modeless dialogs made from their templates, with the common controls'
// progress bar, which steps and wraps by itself (PBM_STEPIT), and a text line. Each change is
// painted at once, since the caller keeps the thread busy between changes.
#include "framework/win32/DialogBytes.h"
#include "framework/win32/Win32Backend.h"

namespace zel::fw::win32 {
namespace {

INT_PTR CALLBACK ProgressProc(HWND, UINT message, WPARAM, LPARAM) {
  // The window has no close button; Escape and Enter must not end it either.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

class Win32Progress : public ProgressWindow::Impl, public Win32WindowOwner {
public:
  explicit Win32Progress(const detail::ProgressRequest& request) : templateId_(request.templateId) {
    const std::wstring problem = detail::ProgressProblem(request);
    if (!problem.empty()) {
      detail::ReportError(L"cannot create " + Describe() + L": " + problem);
      return;
    }
    const DialogBytes bytes = BytesOf(*request.dialog, WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 0);
    window_ =
        CreateDialogIndirectParamW(Module(), bytes.Template(), HandleOf(request.owner), ProgressProc, 0);
    if (!window_) {
      detail::ReportError(L"cannot create " + Describe() + L" (error " + std::to_wstring(GetLastError()) +
                          L")");
      return;
    }
    bar_ = GetDlgItem(window_, static_cast<int>(request.barId));
    if (request.textId != 0) text_ = GetDlgItem(window_, static_cast<int>(request.textId));
    Paint();
  }

  ~Win32Progress() override {
    // An owner destroyed first took the window with it.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  Win32Progress(const Win32Progress&) = delete;
  Win32Progress& operator=(const Win32Progress&) = delete;

  std::wstring Describe() const override { return L"dialog " + std::to_wstring(templateId_); }
  HWND Handle() const override { return Alive() ? window_ : nullptr; }
  bool IsCreated() const override { return Alive(); }

  void SetRange(int low, int high) override { Send(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
  void SetStep(int step) override { Send(PBM_SETSTEP, static_cast<WPARAM>(step), 0); }
  void StepIt() override { Send(PBM_STEPIT, 0, 0); }

  void SetText(const std::wstring& text) override {
    if (!Alive() || !text_) return;
    SetWindowTextW(text_, text.c_str());
    Paint();
  }

  void CenterWindow() override {
    if (!Alive()) return;
    RECT area{};
    HWND owner = GetWindow(window_, GW_OWNER);
    if (!owner || !GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT own{};
    GetWindowRect(window_, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Paint();
  }

private:
  bool Alive() const { return window_ && IsWindow(window_); }

  void Send(UINT message, WPARAM w, LPARAM l) {
    if (!Alive()) return;
    SendMessageW(bar_, message, w, l);
    Paint();
  }

  void Paint() {
    UpdateWindow(window_);
    Refresh();
  }

  std::uint32_t templateId_;
  HWND window_ = nullptr;
  HWND bar_ = nullptr;
  HWND text_ = nullptr;
};

} // namespace

std::unique_ptr<ProgressWindow::Impl> MakeProgress(const detail::ProgressRequest& request) {
  return std::make_unique<Win32Progress>(request);
}

} // namespace zel::fw::win32
