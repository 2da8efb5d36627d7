// The system's next events, shortcut translation and the built-in focus
// commands.
#include <QApplication>
#include <QKeyEvent>
#include <optional>

#include "kit/core/events.h"
#include "kit/core/shortcuts.h"
#include "kit/qt/editor_widget.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// The virtual-key code the kit's shortcut tables use for a Qt key, or 0.
std::uint16_t virtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint16_t>(key);  // 0x41..
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint16_t>(key);  // 0x30..
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return core::VK_TAB_KEY;
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

core::Modifiers heldModifiers(const QKeyEvent& event) {
  core::Modifiers held;
  held.shift = event.modifiers() & Qt::ShiftModifier;
  held.control = event.modifiers() & Qt::ControlModifier;
  held.alt = event.modifiers() & Qt::AltModifier;
  // NOTE: X11 reports Shift+Tab as Backtab, with or without Shift held.
  if (event.key() == Qt::Key_Backtab) held.shift = true;
  return held;
}

void moveFocus(KitWindow& window, core::FocusMove move) {
  const bool forward = move == core::FocusMove::Next;
  std::vector<QWidget*> stops;
  for (const QPointer<QWidget>& stop : window.tabStops)
    if (stop && stop->isVisible() && stop->isEnabled()) stops.push_back(stop);
  if (stops.empty()) return;
  const auto current = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
  QWidget* next = nullptr;
  if (current == stops.end())
    next = forward ? stops.front() : stops.back();
  else if (forward)
    next = std::next(current) == stops.end() ? stops.front() : *std::next(current);
  else
    next = current == stops.begin() ? stops.back() : *std::prev(current);
  next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Looks at every key press before any widget does.
class ShortcutTranslator : public QObject {
 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // NOTE: a key press reaches the window object first and then the focus
    // widget; translate it once, at the widget.
    if (!receiver->isWidgetType()) return false;
    // An open drop-down menu has the keyboard: it runs its own loop there.
    if (QApplication::activePopupWidget()) return false;
    KitWindow* window = activeKitWindow();
    // A window behind a box takes no key at all; runModal keeps it away.
    if (!window || !window->inputEnabled()) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    const core::Modifiers held = heldModifiers(key);
    const std::uint16_t code = virtualKey(key.key());
    if (code == 0) return false;
    if (core::belongsToWritableEditor(code, held)) {
      auto* editor = dynamic_cast<KitEditor*>(QApplication::focusWidget());
      if (editor && editor->isEditable()) return false;  // the editor types it
    }
    const std::optional<int> command = window->shortcuts.commandFor(code, held);
    if (!command) {
      // F10 without a binding of its own is the menu bar's key, as on Windows.
      if (key.key() != Qt::Key_F10 || held.shift || held.control || held.alt) return false;
      if (type == QEvent::KeyPress) toggleMenuKeyboard(*window);
      return true;
    }
    if (type == QEvent::ShortcutOverride) {
      // Claim the key so that no other shortcut of Qt's takes it; the key
      // press that follows is consumed below.
      key.accept();
      return true;
    }
    if (const std::optional<core::FocusMove> move = core::focusMoveOf(*command))
      moveFocus(*window, *move);
    else
      core::postEvent({EVENT_MENU, *command, window->number(), 0});
    return true;
  }
};

ShortcutTranslator* translator = nullptr;

}  // namespace

void installShortcutTranslation() {
  if (translator) return;
  translator = new ShortcutTranslator;
  qApp->installEventFilter(translator);
}

void removeShortcutTranslation() {
  delete translator;
  translator = nullptr;
}

}  // namespace kit::qt

namespace kit::backend {

int handleSystemMessage() {
  // Blocks in the system's wait with no timeout until something arrives,
  // then handles what has arrived; the events it queued wait for the next
  // calls.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  qt::releaseSpentDialog();
  return 0;
}

}  // namespace kit::backend
