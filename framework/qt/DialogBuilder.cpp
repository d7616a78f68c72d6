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

// Dialog units as the platform converts them: the base width is the average width of the
// letters A-Z and a-z rounded to a whole pixel, the base height the font's height; a horizontal
// unit is a quarter of the base width, a vertical one an eighth of the base height, each product
// rounded to the nearest pixel.
struct Units {
  int baseX, baseY;
  int X(int units) const { return MulDiv(units, baseX, 4); }
  int Y(int units) const { return MulDiv(units, baseY, 8); }
  static int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
  }
};

Units UnitsOf(const QWidget& window) {
  const QFontMetrics metrics(window.font());
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(letters / 26 + 1) / 2, metrics.height()};
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
  if (c.multiLine) {
    auto* edit = new QPlainTextEdit(ToQString(c.text), parent);
    edit->setReadOnly(c.readOnly);
    edit->setLineWrapMode(c.horizontalScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(c.verticalScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    edit->setHorizontalScrollBarPolicy(c.horizontalScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    return edit;
  }
  auto* edit = new QLineEdit(ToQString(c.text), parent);
  edit->setReadOnly(c.readOnly);
  if (c.password) edit->setEchoMode(QLineEdit::Password);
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

QSize DialogSize(const QWidget& window, const DialogTemplate& dialog) {
  const Units units = UnitsOf(window);
  return {units.X(dialog.width), units.Y(dialog.height)};
}

std::map<std::uint32_t, QWidget*> BuildDialog(QWidget& window, const DialogTemplate& dialog) {
  const Units units = UnitsOf(window);
  window.setObjectName(QStringLiteral("dialog-%1").arg(dialog.id));
  window.setWindowTitle(ToQString(dialog.title));
  window.setFixedSize(DialogSize(window, dialog));
  std::map<std::uint32_t, QWidget*> controls;
  for (const ControlTemplate& c : dialog.controls) {
    QWidget* widget = MakeControl(c, &window);
    widget->setGeometry(units.X(c.x), units.Y(c.y), units.X(c.width), units.Y(c.height));
    if (c.id != kNoControlId) {
      widget->setObjectName(QStringLiteral("control-%1").arg(c.id));
      controls[c.id] = widget;
    }
  }
  return controls;
}

void MirrorChildren(QWidget& window) {
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect r = child->geometry();
    child->move(window.width() - r.x() - r.width(), r.y());
  }
}

void SetControlText(QWidget* control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
  else if (auto* line = qobject_cast<QLineEdit*>(control))
    line->setText(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
    plain->setPlainText(text);
  else if (auto* button = qobject_cast<QPushButton*>(control))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    group->setTitle(text);
}

} // namespace zel::fw::qt
