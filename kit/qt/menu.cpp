// beginMenuBar, addMenuHeading, addMenuCommand, addMenuSeparator.
#include <QAction>

#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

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

}  // namespace kit::qt

namespace kit {

NativeHandle beginMenuBar(int menu, NativeHandle window) {
  qt::KitWindow* owner = qt::windowOfHandle(window);
  if (!owner) return nullptr;
  QMenuBar* bar = owner->ensureMenuBar();
  bar->clear();
  owner->layOut();
  auto record = std::make_unique<qt::MenuRecord>();
  record->bar = bar;
  record->window = owner->number();
  auto& kitState = qt::state();
  kitState.menus.put(menu, std::move(record));
  kitState.currentMenuBar = bar;
  kitState.currentMenu = nullptr;
  return bar;
}

NativeHandle addMenuHeading(const Text& text) {
  auto& kitState = qt::state();
  QMenuBar* bar = kitState.currentMenuBar;
  if (!bar) return nullptr;
  QMenu* dropDown = bar->addMenu(qt::plainMenuText(text));
  dropDown->setAccessibleName(qt::toQString(text));
  kitState.currentMenu = dropDown;
  if (qt::KitWindow* owner = qt::windowOfMenuBar(bar)) owner->layOut();
  return dropDown;
}

int addMenuCommand(int command, const Text& text) {
  auto& kitState = qt::state();
  QMenu* dropDown = kitState.currentMenu;
  qt::KitWindow* owner = qt::windowOfMenuBar(kitState.currentMenuBar);
  if (!dropDown || !owner) return 0;
  QAction* item = dropDown->addAction(qt::plainMenuText(text));
  item->setData(command);
  const int window = owner->number();
  QObject::connect(item, &QAction::triggered, item, [command, window] {
    core::postEvent({EVENT_MENU, command, window, 0});
  });
  return 1;
}

int addMenuSeparator() {
  QMenu* dropDown = qt::state().currentMenu;
  if (!dropDown) return 0;
  dropDown->addSeparator();
  return 1;
}

}  // namespace kit
