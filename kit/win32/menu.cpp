// beginMenuBar, addMenuHeading, addMenuCommand, addMenuSeparator. The bar is
// attached again after every append, so it shows and grows as it is built.
#include "kit/win32/win32_kit.h"

namespace kit::win32 {

MenuBarRecord::~MenuBarRecord() {
  // Detached first: a window destroys the menu it holds.
  if (bar && IsWindow(window) && GetMenu(window) == bar.get()) SetMenu(window, nullptr);
}

namespace {

void attach(MenuBarRecord& menu) { SetMenu(menu.window, menu.bar.get()); }

}  // namespace
}  // namespace kit::win32

namespace kit {

using namespace win32;

NativeHandle beginMenuBar(int menu, NativeHandle window) {
  KitState& kit = state();
  HMENU bar = CreateMenu();
  if (!bar) return nullptr;
  auto made = std::make_unique<MenuBarRecord>();
  made->bar.reset(bar);
  made->window = static_cast<HWND>(window);
  kit.menuBars.put(menu, std::move(made));
  kit.makeMenuBarCurrent(menu);
  return bar;
}

NativeHandle addMenuHeading(const Text& text) {
  MenuBarRecord* menu = state().currentMenuBar();
  if (!menu) return nullptr;
  HMENU dropDown = CreatePopupMenu();
  if (!dropDown) return nullptr;
  if (!AppendMenuW(menu->bar.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(dropDown),
                   wide(text))) {
    DestroyMenu(dropDown);
    return nullptr;
  }
  menu->dropDown = dropDown;
  attach(*menu);
  return dropDown;
}

int addMenuCommand(int command, const Text& text) {
  MenuBarRecord* menu = state().currentMenuBar();
  if (!menu || !menu->dropDown) return 0;
  if (!AppendMenuW(menu->dropDown, MF_STRING, static_cast<UINT_PTR>(command), wide(text))) return 0;
  attach(*menu);
  return 1;
}

int addMenuSeparator() {
  MenuBarRecord* menu = state().currentMenuBar();
  if (!menu || !menu->dropDown) return 0;
  if (!AppendMenuW(menu->dropDown, MF_SEPARATOR, 0, nullptr)) return 0;
  attach(*menu);
  return 1;
}

}  // namespace kit
