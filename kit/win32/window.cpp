// makeWindow, nativeWindowHandle, setCaption, setBackgroundColor, and the
// main window's procedure.
#include <cstdio>
#include <optional>

#include "kit/core/events.h"
#include "kit/core/shortcuts.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {
namespace {

using CompositionQuery = HRESULT(WINAPI*)(BOOL*);

// Asked once: whether the desktop compositor draws the frames.
bool compositionEnabled() {
  KitState& kit = state();
  if (kit.compositionEnabled < 0) {
    // Set before the library is tried, so a missing dwmapi.dll, a missing export or a failed query
    // all leave the answer at no, and none is tried again.
    kit.compositionEnabled = 0;
    kit.dwmLibrary.reset(LoadLibraryW(L"dwmapi.dll"));
    if (kit.dwmLibrary) {
      auto query = reinterpret_cast<CompositionQuery>(
          reinterpret_cast<void*>(GetProcAddress(kit.dwmLibrary.get(), "DwmIsCompositionEnabled")));
      BOOL enabled = FALSE;
      if (query && SUCCEEDED(query(&enabled)) && enabled) kit.compositionEnabled = 1;
    }
  }
  return kit.compositionEnabled == 1;
}

// Fills the client area less every visible child; the children paint
// themselves.
void eraseBackground(const WindowRecord& window, HWND handle, HDC dc) {
  RECT client;
  GetClientRect(handle, &client);
  for (HWND child = GetWindow(handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT area;
    GetWindowRect(child, &area);
    // GetWindowRect gives screen coordinates, while the clip region needs the client's; the RECT
    // is converted as its two corner points.
    MapWindowPoints(nullptr, handle, reinterpret_cast<POINT*>(&area), 2);
    ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
  }
  FillRect(dc, &client, window.brush.get());
}

void moveFocus(HWND handle, core::FocusMove move) {
  HWND focus = GetFocus();
  // Focus on the window itself or outside it is no starting point for a search among its controls,
  // so null makes GetNextDlgTabItem start afresh.
  if (focus == handle || (focus && !IsChild(handle, focus))) focus = nullptr;
  const BOOL backward = move == core::FocusMove::Previous ? TRUE : FALSE;
  if (HWND next = GetNextDlgTabItem(handle, focus, backward)) SetFocus(next);
}

// Finds its WindowRecord through the window's user data, which makeWindow supplies as the creation
// parameter. Cases that return have dealt with the message; those that break still get the default
// handling.
LRESULT CALLBACK windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  // Null for messages that come before WM_NCCREATE and for those sent after ~WindowRecord has
  // cleared the pointer.
  if (!window) return DefWindowProcW(handle, message, wParam, lParam);

  switch (message) {
    case WM_COMMAND:
      // Menu items (0) and shortcuts (1) carry no control handle.
      if (lParam == 0 && HIWORD(wParam) <= 1) {
        const int command = LOWORD(wParam);
        // Commands that stand for a focus move are carried out here and never reach the program as
        // events.
        if (const std::optional<core::FocusMove> move = core::focusMoveOf(command))
          moveFocus(handle, *move);
        else
          core::postEvent({EVENT_MENU, command, window->number, 0});
        return 0;
      }
      if (editorNotification(handle, wParam, lParam)) return 0;
      break;
    case WM_CLOSE:
      // The program decides; the window stays until releaseKit.
      core::postEvent({EVENT_CLOSE_WINDOW, window->number, window->number, 0});
      return 0;
    case WM_ERASEBKGND:
      // Without a brush of its own the window is erased by DefWindowProcW with the class
      // background.
      if (!window->brush) break;
      eraseBackground(*window, handle, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_SIZE:
      // A minimized window reports a client area of 0 by 0, which must not become the status bar's
      // layout.
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
        relayStatusBars(handle, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_ACTIVATE:
      // The focused control is remembered on deactivation and given the focus again on activation.
      // Returning 0 then matters: the default handling would put the focus on the window itself.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        window->focusMemory = focus && IsChild(handle, focus) ? focus : nullptr;
      } else if (window->focusMemory && IsWindow(window->focusMemory) &&
                 IsChild(handle, window->focusMemory)) {
        SetFocus(window->focusMemory);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (!state().inputHeld) break;
      SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
      // TRUE ends the handling; DefWindowProcW would set the class's arrow again.
      return TRUE;
    case WM_SYSCOLORCHANGE:
      // The system sends this message to top-level windows only, so the controls learn of new
      // colours from here.
      for (HWND child = GetWindow(handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SYSCOLORCHANGE, wParam, lParam);
      break;
    default:
      break;
  }
  return DefWindowProcW(handle, message, wParam, lParam);
}

}  // namespace

// The window must go before its class, because UnregisterClassW fails while a window of the class
// exists. Leaving the handle to member destruction would be too late, as members go after this
// body.
WindowRecord::~WindowRecord() {
  if (handle) {
    // Messages sent while the window goes are no longer ours to report.
    SetWindowLongPtrW(handle.get(), GWLP_USERDATA, 0);
    handle.reset();
  }
  UnregisterClassW(className.c_str(), GetModuleHandleW(nullptr));
}

WindowRecord* findWindow(HWND handle) {
  WindowRecord* found = nullptr;
  // A record whose window is still being created holds a null handle, which a null argument would
  // otherwise match.
  if (!handle) return nullptr;
  state().windows.forEach([&](int, WindowRecord& window) {
    if (window.handle.get() == handle) found = &window;
  });
  return found;
}

}  // namespace kit::win32

namespace kit {

using namespace win32;

NativeHandle makeWindow(int window, int x, int y, int innerWidth, int innerHeight,
                        const Text& caption, std::uint32_t flags) {
  KitState& kit = state();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto made = std::make_unique<WindowRecord>();
  made->number = window;
  wchar_t className[32];
  std::swprintf(className, 32, L"WindowClass_%d", window);
  // A number reused replaces the old window, class included.
  kit.windows.remove(window);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = kit.icon.get();
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  if (!RegisterClassExW(&windowClass)) return nullptr;
  // Recorded only once registration has succeeded, so the destructor unregisters the class that
  // this record registered and not another.
  made->className = className;

  // The kit's flags are window styles; the program's frame is this one.
  static_assert(WINDOW_SIZABLE_FRAME == WS_OVERLAPPEDWINDOW);
  const DWORD style = flags;
  // Grows the client size to the outer size: with a frame of 8 pixels at the sides, left becomes
  // -8 and the width innerWidth + 16. FALSE means no menu is counted, so a menu bar added later
  // takes its height from the client area.
  RECT outer{0, 0, innerWidth, innerHeight};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  // With a caption and a sizing border the compositor's frame is drawn 5
  // pixels further out on the left.
  if ((style & WS_CAPTION) == WS_CAPTION && (style & WS_THICKFRAME) && compositionEnabled()) x -= 5;

  // Stored before creation because CreateWindowExW already sends messages to windowProc, which
  // uses this record; its handle stays null until the call returns.
  WindowRecord& stored = kit.windows.put(window, std::move(made));
  HWND handle = CreateWindowExW(0, className, wide(caption), style, x, y, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, instance, &stored);
  if (!handle) {
    // Destroys the record, and with it the class registered above.
    kit.windows.remove(window);
    return nullptr;
  }
  stored.handle.reset(handle);
  rebuildAccelerators(stored);
  kit.makeWindowCurrent(window);
  ShowWindow(handle, SW_SHOWNORMAL);
  return handle;
}

NativeHandle nativeWindowHandle(int window) {
  WindowRecord* found = state().windows.find(window);
  return found ? found->handle.get() : nullptr;
}

void setCaption(int window, const Text& caption) {
  if (WindowRecord* found = state().windows.find(window))
    SetWindowTextW(found->handle.get(), wide(caption));
}

void setBackgroundColor(int window, std::uint32_t colour) {
  WindowRecord* found = state().windows.find(window);
  // An unknown window, or a colour that change() turns down, costs neither a new brush nor a
  // repaint.
  if (!found || !found->background.change(colour)) return;
  found->brush.reset(CreateSolidBrush(colour));
  if (!found->brush) found->background.forget();
  RedrawWindow(found->handle.get(), nullptr, nullptr,
               RDW_ERASE | RDW_INVALIDATE | RDW_INTERNALPAINT);
}

}  // namespace kit
