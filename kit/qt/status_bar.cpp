// attachStatusBar, addStatusField, setStatusFieldText.
#include <QFontMetrics>

#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// Shows a row of text fields along the bottom of a window's client area. Attaching creates the bar
// as a child of the client area, docks it and makes it current; adding a field always goes to the
// current bar, so attaching has to come first. Setting a text instead looks the bar up by number.
constexpr int BAR_BORDER = 2;  // above and below the fields

}  // namespace

KitStatusBar::KitStatusBar(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Status bar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::NoFocus);
  // The fields later get this height less both borders, so each panel is the drawing height plus
  // 2.
  const int drawing = core::statusDrawingHeight(fontMetrics().height() + 2);
  setFixedHeight(drawing + 2 * BAR_BORDER + 2);
}

bool KitStatusBar::addField(int width) {
  // A refused width creates no label, which keeps labels_ and fields_ in step so that one index
  // serves both.
  if (!fields_.append(width)) return false;
  auto* field = new QLabel(this);
  field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  field->setTextFormat(Qt::PlainText);
  field->setIndent(2);
  field->show();
  labels_.push_back(field);
  layOutFields();
  return true;
}

QLabel* KitStatusBar::field(int index) const {
  return fields_.has(index) ? labels_[static_cast<std::size_t>(index)] : nullptr;
}

void KitStatusBar::layOutFields() {
  int left = 0;
  // Right edges of 100 and 250 put the second label at 100 with a width of 150.
  const std::vector<int> edges = fields_.rightEdges();
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i]->setGeometry(left, BAR_BORDER, edges[i] - left, height() - 2 * BAR_BORDER);
    left = edges[i];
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
  // Set before docking, since dockStatusBar returns at once while this pointer is null.
  owner->client()->statusBar = bar;
  owner->client()->dockStatusBar();
  bar->show();
  auto& kitState = qt::state();
  kitState.statusBars.put(statusBar, std::move(record));
  kitState.makeStatusBarCurrent(statusBar);
  return bar;
}

int addStatusField(int width) {
  const qt::StatusBarRecord* record = qt::state().currentStatusBar();
  return record && record->bar && record->bar->addField(width) ? 1 : 0;
}

void setStatusFieldText(int statusBar, int field, const Text& text) {
  qt::StatusBarRecord* record = qt::state().statusBars.find(statusBar);
  if (!record || !record->bar) return;
  // An index without a field yields null, and the text is dropped.
  if (QLabel* label = record->bar->field(field)) {
    label->setText(qt::toQString(text));
    label->setAccessibleName(label->text());
  }
}

}  // namespace kit
