// beginMenuBar, addMenuHeading, addMenuCommand, addMenuSeparator, and the
// menu bar's keyboard mode (F10, Alt).
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "kit/core/events.h"
#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// NOTE: Fusion highlights a heading only while its drop-down is open. In the
// keyboard mode the chosen heading is shown highlighted too, as on Windows.
class MenuBarStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && widget && widget->hasFocus() &&
        (item->state & State_Selected)) {
      QStyleOptionMenuItem shown = *item;
      shown.state |= State_Sunken;
      QProxyStyle::drawControl(element, &shown, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// Texts are shown as given: a '&' is doubled so that it never becomes an
// access-key marker.
QString plainMenuText(const Text& text) {
  QString shown = toQString(text);
  shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  return shown;
}

KitWindow* windowOfMenuBar(QMenuBar* bar) {
  return bar ? dynamic_cast<KitWindow*>(bar->parentWidget()) : nullptr;
}

}  // namespace

void toggleMenuKeyboard(KitWindow& window) {
  QMenuBar* bar = window.menuBar();
  if (!bar || !bar->isVisible() || !bar->isEnabled()) return;
  // HACK: Qt has no call that switches the menu bar's keyboard mode; a tap of
  // Alt does, so the window gets one. NOTE: a modifier key's event carries the
  // modifiers from before it, which Qt reports with its own one flipped.
  QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(&window, &release);
}

}  // namespace kit::qt

namespace kit {

NativeHandle beginMenuBar(int menu, NativeHandle window) {
  qt::KitWindow* owner = qt::windowOfHandle(window);
  if (!owner) return nullptr;
  QMenuBar* bar = owner->ensureMenuBar();
  if (!dynamic_cast<qt::MenuBarStyle*>(bar->style())) {
    auto* style = new qt::MenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
  }
  bar->clear();
  owner->layOut();
  auto record = std::make_unique<qt::MenuBarRecord>();
  record->bar = bar;
  record->window = owner->number();
  auto& kitState = qt::state();
  kitState.menuBars.put(menu, std::move(record));
  kitState.makeMenuBarCurrent(menu);
  return bar;
}

NativeHandle addMenuHeading(const Text& text) {
  qt::MenuBarRecord* menu = qt::state().currentMenuBar();
  if (!menu || !menu->bar) return nullptr;
  QMenu* dropDown = menu->bar->addMenu(qt::plainMenuText(text));
  dropDown->setAccessibleName(qt::toQString(text));
  menu->dropDown = dropDown;
  if (qt::KitWindow* owner = qt::windowOfMenuBar(menu->bar)) owner->layOut();
  return dropDown;
}

int addMenuCommand(int command, const Text& text) {
  const qt::MenuBarRecord* menu = qt::state().currentMenuBar();
  if (!menu || !menu->dropDown) return 0;
  qt::KitWindow* owner = qt::windowOfMenuBar(menu->bar);
  if (!owner) return 0;
  QAction* item = menu->dropDown->addAction(qt::plainMenuText(text));
  item->setData(command);
  const int window = owner->number();
  QObject::connect(item, &QAction::triggered, item, [command, window] {
    core::postEvent({EVENT_MENU, command, window, 0});
  });
  return 1;
}

int addMenuSeparator() {
  const qt::MenuBarRecord* menu = qt::state().currentMenuBar();
  if (!menu || !menu->dropDown) return 0;
  menu->dropDown->addSeparator();
  return 1;
}

}  // namespace kit
