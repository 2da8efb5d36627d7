// A kit with the main window built as the program builds it, and helpers to
// run the kit's own message pump until nothing more is waiting.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kit/win32/win32_kit.h"

namespace kit::win32::testing {

inline constexpr int MAIN_WINDOW = 0;
inline constexpr int MENU_BAR = 1;
inline constexpr int STATUS_BAR = 0;
inline constexpr int EDITOR = 14;
inline constexpr int TEXT_FONT = 20;

struct TakenEvent {
  int code;
  int object;
  friend bool operator==(const TakenEvent&, const TakenEvent&) = default;
};

// Calls nextEvent while an event is queued or a message waits, and returns
// the kit events taken (system message codes left out).
inline std::vector<TakenEvent> pumpKit() {
  std::vector<TakenEvent> taken;
  MSG message;
  for (int guard = 0; guard < 10000; ++guard) {
    const bool waiting =
        core::eventsWaiting() || PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    if (!waiting) break;
    const int code = nextEvent();
    if (code == EVENT_GADGET || code == EVENT_MENU || code == EVENT_CLOSE_WINDOW)
      taken.push_back({code, eventCommand()});
  }
  return taken;
}

class Win32Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    initKit();
    makeWindow(MAIN_WINDOW, 100, 100, 900, 700, u"Ruvo - a simple notepad", 0x00CF0000);
    setBackgroundColor(MAIN_WINDOW, packRgb(23, 201, 232));
    beginMenuBar(MENU_BAR, nativeWindowHandle(MAIN_WINDOW));
    addMenuHeading(u"File");
    addMenuCommand(1, u"Open...");
    addMenuCommand(2, u"Save");
    addMenuSeparator();
    addMenuCommand(3, u"Quit");
    addMenuHeading(u"Edit");
    addMenuCommand(5, u"Copy All");
    addMenuCommand(6, u"Paste");
    addMenuCommand(7, u"Date");
    addMenuHeading(u"Help");
    addMenuCommand(8, u"About");
    addMenuSeparator();
    addMenuCommand(4, u"Info");
    attachStatusBar(STATUS_BAR, nativeWindowHandle(MAIN_WINDOW));
    addStatusField(100);
    setStatusFieldText(STATUS_BAR, 0, u"Welcome!");
    openFont(TEXT_FONT, u"Comic Sans MS", 15);
    makeEditor(EDITOR, 10, 10, 880, 647);
    setControlFont(EDITOR, nativeFontHandle(TEXT_FONT));
    pumpKit();
  }
  void TearDown() override { releaseKit(); }

  static HWND window() { return static_cast<HWND>(nativeWindowHandle(MAIN_WINDOW)); }
  static HWND editor() { return GetDlgItem(window(), EDITOR); }
  static HWND statusBar() { return FindWindowExW(window(), nullptr, STATUSCLASSNAMEW, nullptr); }
};

// The rectangle of a child in its parent's client coordinates.
inline RECT childRect(HWND child) {
  RECT area;
  GetWindowRect(child, &area);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

inline std::wstring classOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

}  // namespace kit::win32::testing
