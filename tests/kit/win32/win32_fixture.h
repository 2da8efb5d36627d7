// A kit with the main window that the program builds, and helpers to
// run the kit's own message pump until nothing more is waiting.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/core/events.h"
#include "kit/win32/win32_kit.h"
#include "shared/ids.h"
#include "tests/kit/win32/waits.h"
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
    ASSERT_NE(initKit(), 0);
    ruvo::buildMainWindow();
    // Once the window manager has had its say, the focus stays where the
    // test puts it.
    ASSERT_TRUE(focusOffers_.awaitOffer(window(), pumpKit));
    ASSERT_TRUE(bringToFront(window(), pumpKit));
    pumpKit();
  }
  void TearDown() override { releaseKit(); }

  // Waits until the window manager has offered a window of the test's the
  // focus.
  ::testing::AssertionResult awaitFocusOffer(HWND shown) const {
    return focusOffers_.awaitOffer(shown, pumpKit);
  }

  static HWND window() { return static_cast<HWND>(nativeWindowHandle(MAIN_WINDOW)); }
  static HWND editor() { return GetDlgItem(window(), EDITOR_GADGET); }
  static HWND statusBar() { return FindWindowExW(window(), nullptr, STATUSCLASSNAMEW, nullptr); }

 private:
  FocusOffers focusOffers_;
};

// A window of the test's own, destroyed with its owner.
using OwnWindow = std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)>;

// Another visible top-level window of the program's thread.
inline OwnWindow makeOtherWindow(DWORD extendedStyle, const wchar_t* title) {
  return {CreateWindowExW(extendedStyle, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr),
          &DestroyWindow};
}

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
