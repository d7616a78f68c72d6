// The wizard as a real window: a modal dialog with a stack of pages, each built from its dialog
// template, and the buttons Back, Next/Finish, Cancel and Help below them. The pages' controls
// show the page's control state (PageControls); what the user does to them goes back through the
// sheet's run, which tells the page.
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "framework/SheetRun.h"
#include "framework/qt/DialogBuilder.h"
#include "framework/qt/QtApplication.h"
#include "framework/qt/QtBackend.h"
#include "framework/qt/QtWindow.h"

namespace zel::fw::qt {
namespace {

// The dialog hands Escape, the close button and F1 to the sheet instead of closing itself.
class SheetDialog : public QDialog {
public:
  explicit SheetDialog(QWidget* parent) : QDialog(parent) {}
  std::function<void()> onCancel;
  std::function<void()> onHelp;

  void reject() override {
    if (onCancel) onCancel();
  }

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1 && onHelp) {
      onHelp();
      return;
    }
    QDialog::keyPressEvent(event);
  }
};

struct PageView {
  QWidget* widget = nullptr;
  std::map<std::uint32_t, QWidget*> controls;
  bool mirrored = false;
};

class QtSheet : public detail::SheetObserver, public Window, public QtWidgetOwner {
public:
  explicit QtSheet(PropertySheet& sheet) : run_(sheet, *this, *this) {
    EnsureApplication();
    dialog_ = new SheetDialog(WidgetOf(sheet.GetParentWindow()));
    dialog_->setObjectName(QStringLiteral("sheet"));
    dialog_->onCancel = [this] { Press(WizardButton::kCancel); };
    dialog_->onHelp = [this] { Act([this] { run_.RequestHelp(); }); };
    BuildFrame(sheet);
  }

  ~QtSheet() override {
    closing_ = true;
    delete dialog_.data();
  }
  QtSheet(const QtSheet&) = delete;
  QtSheet& operator=(const QtSheet&) = delete;

  int Run() {
    if (run_.Start()) dialog_->exec();
    return run_.Result();
  }

  std::wstring Describe() const override {
    const PropertyPage* page = run_.Active();
    return page ? L"wizard page " + std::to_wstring(page->GetTemplateId()) : std::wstring(L"wizard");
  }
  QWidget* Widget() const override { return dialog_.data(); }

  void SheetCreated() override {
    Direction();
    dialog_->setWindowTitle(ToQString(run_.Caption()));
  }

  void PageCreated(PropertyPage& page) override {
    PageView& view = views_[&page];
    view.widget = new QWidget;
    view.widget->setFont(dialog_->font());
    const detail::PageControls& controls = *detail::SheetRun::ControlsOf(page);
    view.controls = BuildDialog(*view.widget, controls.Template());
    for (const detail::ControlState* c : controls.Addressed()) Connect(page, *c, view.controls[c->spec.id]);
    for (const auto& [id, widget] : view.controls) Sync(page, id);
    Mirror(view);
    stack_->addWidget(view.widget);
  }

  void PageShown(PropertyPage& page) override {
    PageView& view = views_[&page];
    stack_->setCurrentWidget(view.widget);
    dialog_->setWindowTitle(ToQString(run_.Caption()));
    Buttons();
    TabOrder(page, view);
  }

  void ControlChanged(PropertyPage& page, std::uint32_t id) override {
    if (closing_) return;
    if (id == 0) {
      if (&page == run_.Active()) dialog_->setWindowTitle(ToQString(run_.Caption()));
      return;
    }
    Sync(page, id);
  }

  void ButtonsChanged() override { Buttons(); }
  void DirectionChanged() override { Direction(); }

private:
  void BuildFrame(const PropertySheet& sheet) {
    stack_ = new QStackedWidget;
    // Room for the largest page, as the platform sizes a sheet from all its templates.
    QSize largest;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      DialogTemplate dialog;
      if (resources::LoadDialog(sheet.GetPage(i)->GetTemplateId(), dialog)) {
        largest = largest.expandedTo(DialogSize(*dialog_, dialog));
      }
    }
    stack_->setMinimumSize(largest);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    back_ = MakeButton(QStringLiteral("< &Back"), "back", WizardButton::kBack);
    next_ = MakeButton(QStringLiteral("&Next >"), "next", WizardButton::kNext);
    finish_ = MakeButton(QStringLiteral("Finish"), "finish", WizardButton::kFinish);
    cancel_ = MakeButton(QStringLiteral("Cancel"), "cancel", WizardButton::kCancel);
    help_ = MakeButton(QStringLiteral("&Help"), "help", WizardButton::kHelp);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : {back_, next_, finish_, cancel_, help_}) row->addWidget(b);

    auto* layout = new QVBoxLayout(dialog_);
    layout->addWidget(stack_);
    layout->addWidget(line);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
  }

  QPushButton* MakeButton(const QString& text, const char* name, WizardButton button) {
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("button-%1").arg(QLatin1String(name)));
    QObject::connect(b, &QPushButton::clicked, dialog_, [this, button] { Press(button); });
    return b;
  }

  void Press(WizardButton button) {
    Act([this, button] { run_.Press(button); });
  }

  // Runs a user's action and ends the modal loop when it closed the sheet.
  void Act(const std::function<void()>& action) {
    if (closing_ || run_.Closed()) return;
    action();
    if (run_.Closed() && dialog_) dialog_->QDialog::done(run_.Result());
  }

  // What the user does to a control goes to the run; its own updates (syncing_) do not.
  void Connect(PropertyPage& page, const detail::ControlState& c, QWidget* widget) {
    const std::uint32_t id = c.spec.id;
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      list->setSortingEnabled(false); // the control state keeps the order
      QObject::connect(list, &QListWidget::currentRowChanged, dialog_, [this, &page, id](int row) {
        if (!syncing_ && !closing_ && &page == run_.Active()) run_.UserSelect(id, row);
      });
      if (c.spec.kind == ControlKind::kCheckList) {
        QObject::connect(
            list, &QListWidget::itemChanged, dialog_,
            [this, &page, id, list](QListWidgetItem* item) { CheckChanged(page, id, *list, *item); });
      }
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      QObject::connect(line, &QLineEdit::textEdited, dialog_, [this, id](const QString& text) {
        if (!syncing_ && !closing_) run_.UserSetText(id, text.toStdWString());
      });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
      QObject::connect(plain, &QPlainTextEdit::textChanged, dialog_, [this, id, plain] {
        if (!syncing_ && !closing_ && !plain->isReadOnly())
          run_.UserSetText(id, plain->toPlainText().toStdWString());
      });
    }
  }

  void CheckChanged(PropertyPage& page, std::uint32_t id, QListWidget& list, QListWidgetItem& item) {
    if (syncing_ || closing_ || &page != run_.Active()) return;
    const int row = list.row(&item);
    const bool checked = item.checkState() == Qt::Checked;
    inItemChanged_ = true;
    Act([&] { run_.UserSetCheck(id, row, checked); });
    inItemChanged_ = false;
    // A box the run did not take (no change) shows the state again.
    if (!run_.Closed()) Sync(page, id);
  }

  // Shows control `id`'s state in its widget.
  void Sync(PropertyPage& page, std::uint32_t id) {
    auto view = views_.find(&page);
    if (view == views_.end()) return;
    auto widget = view->second.controls.find(id);
    const detail::ControlState* c = detail::SheetRun::ControlsOf(page)->Find(id);
    if (widget == view->second.controls.end() || !c) return;
    syncing_ = true;
    SyncWidget(page, *c, widget->second);
    syncing_ = false;
  }

  void SyncWidget(PropertyPage& page, const detail::ControlState& c, QWidget* widget) {
    const QString text = ToQString(c.text);
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      SyncList(page, c, *list);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      if (line->text() != text) line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
      if (plain->toPlainText() != text) plain->setPlainText(text);
      if (c.bothScrollBars) {
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      }
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
      bar->setRange(c.bar.Low(), c.bar.High());
      bar->setValue(c.bar.Position());
    } else {
      SetControlText(widget, text);
    }
  }

  void SyncList(PropertyPage& page, const detail::ControlState& c, QListWidget& list) {
    bool same = list.count() == static_cast<int>(c.entries.size());
    for (int i = 0; same && i < list.count(); ++i) {
      same = list.item(i)->text() == ToQString(c.entries[static_cast<std::size_t>(i)].text);
    }
    if (!same && inItemChanged_) {
      // Not while the list is telling of one of its items: rebuild once it is done.
      QTimer::singleShot(0, dialog_, [this, &page, id = c.spec.id] { Sync(page, id); });
      return;
    }
    if (!same) {
      list.clear();
      for (const detail::ListEntry& e : c.entries) list.addItem(ToQString(e.text));
    }
    const bool checks = c.spec.kind == ControlKind::kCheckList;
    for (int i = 0; i < list.count(); ++i) {
      QListWidgetItem* item = list.item(i);
      if (!checks) continue;
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      const Qt::CheckState state =
          c.entries[static_cast<std::size_t>(i)].checked ? Qt::Checked : Qt::Unchecked;
      if (item->checkState() != state || !item->data(Qt::CheckStateRole).isValid())
        item->setCheckState(state);
    }
    if (list.currentRow() != c.selection) list.setCurrentRow(c.selection);
  }

  void Buttons() {
    const std::pair<QPushButton*, WizardButton> buttons[] = {{back_, WizardButton::kBack},
                                                             {next_, WizardButton::kNext},
                                                             {finish_, WizardButton::kFinish},
                                                             {cancel_, WizardButton::kCancel},
                                                             {help_, WizardButton::kHelp}};
    for (const auto& [widget, button] : buttons) {
      widget->setVisible(run_.IsVisible(button));
      widget->setEnabled(run_.IsEnabled(button));
    }
    // Enter presses Finish where it is shown, else Next.
    QPushButton* main = run_.IsVisible(WizardButton::kFinish) ? finish_ : next_;
    next_->setDefault(main == next_);
    finish_->setDefault(main == finish_);
  }

  // The page's controls in template order, then the sheet's buttons.
  void TabOrder(PropertyPage& page, PageView& view) {
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    for (const detail::ControlState* c : detail::SheetRun::ControlsOf(page)->Addressed()) {
      QWidget* w = view.controls[c->spec.id];
      if (!w || w->focusPolicy() == Qt::NoFocus) continue;
      if (previous)
        QWidget::setTabOrder(previous, w);
      else
        first = w;
      previous = w;
    }
    for (QPushButton* b : {back_, next_, finish_, cancel_, help_}) {
      if (previous) QWidget::setTabOrder(previous, b);
      previous = b;
    }
    if (first) first->setFocus(Qt::OtherFocusReason);
  }

  void Direction() {
    const bool rtl = run_.Sheet().IsRightToLeft();
    dialog_->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    for (auto& [page, view] : views_) Mirror(view);
  }

  // Template positions count from the left edge; a right-to-left page counts them from the right.
  void Mirror(PageView& view) {
    const bool rtl = run_.Sheet().IsRightToLeft();
    if (view.mirrored == rtl) return;
    MirrorChildren(*view.widget);
    view.mirrored = rtl;
  }

  detail::SheetRun run_;
  QPointer<SheetDialog> dialog_;
  QStackedWidget* stack_ = nullptr;
  QPushButton *back_ = nullptr, *next_ = nullptr, *finish_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
  std::map<const PropertyPage*, PageView> views_;
  bool syncing_ = false;
  bool closing_ = false;
  bool inItemChanged_ = false;
};

} // namespace

int RunSheet(PropertySheet& sheet) {
  QtSheet view(sheet);
  return view.Run();
}

} // namespace zel::fw::qt
