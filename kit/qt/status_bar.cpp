// attachStatusBar, addStatusField, setStatusFieldText.
#include <QFontMetrics>

#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

constexpr std::size_t MAX_FIELDS = 256;
constexpr int MIN_DRAWING_HEIGHT = 18;  // the fields' inner height, borders excluded
constexpr int BAR_BORDER = 2;           // above and below the fields

}  // namespace

KitStatusBar::KitStatusBar(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Status bar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::NoFocus);
  const int drawing = std::max(MIN_DRAWING_HEIGHT, fontMetrics().height() + 2);
  setFixedHeight(drawing + 2 * BAR_BORDER + 2);
}

bool KitStatusBar::addField(int width) {
  if (fields_.size() >= MAX_FIELDS) return false;
  auto* field = new QLabel(this);
  field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  field->setTextFormat(Qt::PlainText);
  field->setIndent(2);
  field->show();
  fields_.push_back(field);
  widths_.push_back(width);
  layOutFields();
  return true;
}

QLabel* KitStatusBar::field(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return nullptr;
  return fields_[static_cast<std::size_t>(index)];
}

void KitStatusBar::layOutFields() {
  // Each field's right edge is the sum of its own and all earlier widths.
  int left = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i]->setGeometry(left, BAR_BORDER, widths_[i], height() - 2 * BAR_BORDER);
    left += widths_[i];
  }
}

}  // namespace kit::qt

namespace kit {

NativeHandle attachStatusBar(int statusBar, NativeHandle window) {
  qt::KitWindow* owner = qt::windowOfHandle(window);
  if (!owner) return nullptr;
  auto record = std::make_unique<qt::StatusBarRecord>();
  auto* bar = new qt::KitStatusBar(owner->client());
  record->bar = bar;
  record->window = owner->number();
  owner->client()->statusBar = bar;
  owner->client()->dockStatusBar();
  bar->show();
  auto& kitState = qt::state();
  kitState.statusBars.put(statusBar, std::move(record));
  kitState.currentStatusBar = bar;
  return bar;
}

int addStatusField(int width) {
  qt::KitStatusBar* bar = qt::state().currentStatusBar;
  return bar && bar->addField(width) ? 1 : 0;
}

void setStatusFieldText(int statusBar, int field, const Text& text) {
  qt::StatusBarRecord* record = qt::state().statusBars.find(statusBar);
  if (!record || !record->bar) return;
  if (QLabel* label = record->bar->field(field)) {
    label->setText(qt::toQString(text));
    label->setAccessibleName(label->text());
  }
}

}  // namespace kit
