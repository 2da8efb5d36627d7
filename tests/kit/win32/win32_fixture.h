// A kit with the main window that the program builds, and helpers to
// run the kit's own message pump until nothing more is waiting.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kit/win32/win32_kit.h"
#include "shared/ids.h"
#include "ui/main_window.h"

namespace kit::win32::testing {

using ruvo::EDITOR_GADGET;
using ruvo::MAIN_WINDOW;
using ruvo::TEXT_FONT;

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
    ruvo::buildMainWindow();
    pumpKit();
  }
  void TearDown() override { releaseKit(); }

  static HWND window() { return static_cast<HWND>(nativeWindowHandle(MAIN_WINDOW)); }
  static HWND editor() { return GetDlgItem(window(), EDITOR_GADGET); }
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
