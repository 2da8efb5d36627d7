// Waiting in the Win32 tests: for a condition with a generous deadline,
// never for a fixed time, so that a slow or busy machine only makes them
// slower.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "kit/win32/win32_kit.h"

namespace kit::win32::testing {

// Far past what the slowest machine needs: only a fault runs into it.
constexpr ULONGLONG WAIT_LIMIT_MILLISECONDS = 60000;

// Asks `done` until it holds, resting in between until a message arrives
// or a short poll interval passes (under Wine a wait for messages also
// takes in what the X server has sent). `done` runs whatever pump it needs.
template <typename Condition>
::testing::AssertionResult waitFor(Condition done, const std::string& what) {
  const ULONGLONG end = GetTickCount64() + WAIT_LIMIT_MILLISECONDS;
  while (!done()) {
    if (GetTickCount64() > end)
      return ::testing::AssertionFailure()
             << "waited " << WAIT_LIMIT_MILLISECONDS / 1000 << " s for " << what;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return ::testing::AssertionSuccess();
}

// Under Wine the window manager has the last word on the focus: some time
// after a window is shown it offers it the focus (WM_TAKE_FOCUS), and Wine
// then activates that window, whatever was activated in between. Wine asks
// the window first with WM_MOUSEACTIVATE; counting those asks tells a test
// that the manager's answer has come, so that it cannot come later and move
// the focus under the test. Windows has no such manager and no late answer.
class FocusOffers {
 public:
  FocusOffers() : hook_(SetWindowsHookExW(WH_CALLWNDPROC, watch, nullptr, GetCurrentThreadId())) {}
  ~FocusOffers() {
    if (hook_) UnhookWindowsHookEx(hook_);
    offers().clear();
  }
  FocusOffers(const FocusOffers&) = delete;
  FocusOffers& operator=(const FocusOffers&) = delete;

  // Waits, running `pump`, until the manager has offered `window` the focus.
  template <typename Pump>
  ::testing::AssertionResult awaitOffer(HWND window, Pump pump) const {
    if (!onWine()) return ::testing::AssertionSuccess();
    if (!hook_) return ::testing::AssertionFailure() << "no hook to watch the focus offers";
    return waitFor(
        [&] {
          pump();
          return offers().contains(window);
        },
        "the window manager to offer a new window the focus");
  }

 private:
  static std::map<HWND, int>& offers() {
    static std::map<HWND, int> counted;
    return counted;
  }
  static LRESULT CALLBACK watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_MOUSEACTIVATE) ++offers()[sent->hwnd];
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_;
};

// Makes `window` the foreground window, asking again for as long as another
// one is in front, and waits until it is.
template <typename Pump>
::testing::AssertionResult bringToFront(HWND window, Pump pump) {
  return waitFor(
      [&] {
        pump();
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
      },
      "the window to come to the front");
}

}  // namespace kit::win32::testing
