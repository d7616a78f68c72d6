#include "framework/qt/DialogBuilder.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace zel::fw::qt {
namespace {

// Dialog units: a quarter of the average character width across, an eighth of the line height down.
struct Units {
  double x, y;
};

Units UnitsOf(const QWidget& window) {
  const QFontMetrics metrics(window.font());
  return {metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
  if (c.multiLine) {
    auto* edit = new QPlainTextEdit(ToQString(c.text), parent);
    edit->setReadOnly(c.readOnly);
    edit->setLineWrapMode(c.horizontalScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(c.verticalScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    edit->setHorizontalScrollBarPolicy(c.horizontalScroll ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAsNeeded);
    return edit;
  }
  auto* edit = new QLineEdit(ToQString(c.text), parent);
  edit->setReadOnly(c.readOnly);
  return edit;
}

QWidget* MakeList(const ControlTemplate& c, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSortingEnabled(c.sorted);
  return list;
}

QWidget* MakeControl(const ControlTemplate& c, QWidget* parent) {
  switch (c.kind) {
  case ControlKind::kLabel: {
    auto* label = new QLabel(ToQString(c.text), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  case ControlKind::kEdit: return MakeEdit(c, parent);
  case ControlKind::kProgress: {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
  }
  case ControlKind::kListBox:
  case ControlKind::kCheckList: return MakeList(c, parent);
  case ControlKind::kButton: return new QPushButton(ToQString(c.text), parent);
  case ControlKind::kGroup: return new QGroupBox(ToQString(c.text), parent);
  }
  return new QLabel(parent);
}

} // namespace

QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }

std::map<std::uint32_t, QWidget*> BuildDialog(QWidget& window, const DialogTemplate& dialog) {
  const Units units = UnitsOf(window);
  window.setObjectName(QStringLiteral("dialog-%1").arg(dialog.id));
  window.setWindowTitle(ToQString(dialog.title));
  window.setFixedSize(static_cast<int>(dialog.width * units.x), static_cast<int>(dialog.height * units.y));
  std::map<std::uint32_t, QWidget*> controls;
  for (const ControlTemplate& c : dialog.controls) {
    QWidget* widget = MakeControl(c, &window);
    widget->setGeometry(static_cast<int>(c.x * units.x), static_cast<int>(c.y * units.y),
                        static_cast<int>(c.width * units.x), static_cast<int>(c.height * units.y));
    if (c.id != kNoControlId) {
      widget->setObjectName(QStringLiteral("control-%1").arg(c.id));
      controls[c.id] = widget;
    }
  }
  return controls;
}

void SetControlText(QWidget* control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  else if (auto* line = qobject_cast<QLineEdit*>(control)) line->setText(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setPlainText(text);
  else if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
}

} // namespace zel::fw::qt
