#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include "framework/ProgressBar.h"
#include "framework/qt/DialogBuilder.h"
#include "framework/qt/QtApplication.h"
#include "framework/qt/QtBackend.h"
#include "framework/qt/QtWindow.h"

namespace zel::fw::qt {
namespace {

// A modeless window with a title bar and no close button: it goes away when its owner is done.
class QtProgress : public ProgressWindow::Impl, public QtWidgetOwner {
public:
  explicit QtProgress(const detail::ProgressRequest& request) : templateId_(request.templateId) {
    const std::wstring problem = detail::ProgressProblem(request);
    if (!problem.empty()) {
      detail::ReportError(L"cannot create " + Describe() + L": " + problem);
      return;
    }
    window_ =
        new QWidget(WidgetOf(request.owner), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const auto controls = BuildDialog(*window_, *request.dialog);
    // On a desktop that runs right to left the template's positions count from the right edge.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) MirrorChildren(*window_);
    bar_ = qobject_cast<QProgressBar*>(controls.at(request.barId));
    if (request.textId != 0) text_ = controls.at(request.textId);
    Show();
    window_->show();
    Refresh();
  }

  // The owner window may have taken the window with it already; QPointer knows.
  ~QtProgress() override { delete window_.data(); }
  QtProgress(const QtProgress&) = delete;
  QtProgress& operator=(const QtProgress&) = delete;

  std::wstring Describe() const override { return L"dialog " + std::to_wstring(templateId_); }
  QWidget* Widget() const override { return window_.data(); }
  bool IsCreated() const override { return !window_.isNull(); }

  void SetRange(int low, int high) override {
    if (!window_) return;
    model_.SetRange(low, high);
    Show();
  }

  void SetStep(int step) override { model_.SetStep(step); }

  void StepIt() override {
    if (!window_) return;
    model_.StepIt();
    Show();
  }

  void SetText(const std::wstring& text) override {
    if (!window_ || !text_) return;
    SetControlText(text_, ToQString(text));
    Refresh();
  }

  void CenterWindow() override {
    if (!window_) return;
    QRect area;
    if (QWidget* parent = window_->parentWidget())
      area = parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
      area = screen->availableGeometry();
    if (area.isValid()) window_->move(area.center() - window_->rect().center());
    Refresh();
  }

private:
  // The bar shows the model's state; the model keeps the platform's wrap-around rule.
  void Show() {
    bar_->setRange(model_.Low(), model_.High());
    bar_->setValue(model_.Position());
    Refresh();
  }

  std::uint32_t templateId_;
  QPointer<QWidget> window_;
  QProgressBar* bar_ = nullptr;
  QWidget* text_ = nullptr;
  ProgressBar model_;
};

} // namespace

std::unique_ptr<ProgressWindow::Impl> MakeProgress(const detail::ProgressRequest& request) {
  return std::make_unique<QtProgress>(request);
}

} // namespace zel::fw::qt
