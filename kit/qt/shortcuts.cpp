// bindShortcut: the window's core table is the translation table itself, so
// a binding holds from the next key press on.
#include "kit/qt/qt_kit.h"

namespace kit {

int bindShortcut(int window, std::int32_t combination, int command) {
  qt::KitWindow* target = qt::findWindow(window);
  if (!target) return 0;
  target->shortcuts.bind(combination, command);
  return 1;
}

}  // namespace kit
