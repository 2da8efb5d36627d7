// The kit's objects of every kind, each backend's records by the numbers
// that the program chose: which window, menu bar and status bar the next
// appends go into, and the order the objects go in at release.
#pragma once

#include <optional>

#include "kit/core/objects.h"

namespace kit::core {

template <typename Window, typename MenuBar, typename StatusBar, typename Editor, typename Font>
struct ObjectTables {
  ObjectTable<Window> windows;
  ObjectTable<MenuBar> menuBars;
  ObjectTable<StatusBar> statusBars;
  ObjectTable<Editor> editors;
  ObjectTable<Font> fonts;

  // The current window takes the controls made next, the current menu bar
  // the headings and items, the current status bar the fields: each is the
  // one of its kind made current last, for as long as its number holds an
  // object (a later one under that number takes its place). One that could
  // not be made leaves the current one as it was.
  void makeWindowCurrent(int number) { currentWindow_ = number; }
  void makeMenuBarCurrent(int number) { currentMenuBar_ = number; }
  void makeStatusBarCurrent(int number) { currentStatusBar_ = number; }
  Window* currentWindow() const { return find(windows, currentWindow_); }
  MenuBar* currentMenuBar() const { return find(menuBars, currentMenuBar_); }
  StatusBar* currentStatusBar() const { return find(statusBars, currentStatusBar_); }

  // Every control and menu before the window that holds it, so that none
  // outlives its parent; then no object is current.
  void releaseWindows() {
    editors.clear();
    statusBars.clear();
    menuBars.clear();
    windows.clear();
    currentWindow_ = currentMenuBar_ = currentStatusBar_ = std::nullopt;
  }

  // After the controls that draw with them.
  void releaseFonts() { fonts.clear(); }

 private:
  template <typename Object>
  static Object* find(const ObjectTable<Object>& table, std::optional<int> number) {
    return number ? table.find(*number) : nullptr;
  }

  std::optional<int> currentWindow_;
  std::optional<int> currentMenuBar_;
  std::optional<int> currentStatusBar_;
};

}  // namespace kit::core
