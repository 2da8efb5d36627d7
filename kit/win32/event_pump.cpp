// nextEvent: the queue first, else one system message through the active
// kit window's shortcut table.
#include "kit/core/events.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {
namespace {

bool held(int key) { return GetKeyState(key) < 0; }

// Tab alone in a writable rich edit control is the control's: it types a
// tab character instead of moving the focus.
bool tabBelongsToEditor(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  if (held(VK_CONTROL) || held(VK_SHIFT) || held(VK_MENU)) return false;
  HWND focus = GetFocus();
  if (!focus) return false;
  wchar_t className[32];
  if (!GetClassNameW(focus, className, 32)) return false;
  if (lstrcmpiW(className, L"RichEdit20W") != 0 && lstrcmpiW(className, L"RichEdit") != 0)
    return false;
  return (GetWindowLongW(focus, GWL_STYLE) & ES_READONLY) == 0;
}

// True when a shortcut consumed the message.
bool translateShortcut(MSG& message) {
  HWND active = GetActiveWindow();
  WindowRecord* window = findWindow(active);
  if (!window || !window->accelerators) return false;
  if (tabBelongsToEditor(message)) return false;
  return TranslateAcceleratorW(active, window->accelerators.get(), &message) != 0;
}

}  // namespace
}  // namespace kit::win32

namespace kit {

using namespace win32;

int nextEvent() {
  core::Event event;
  if (core::takeEvent(event)) return event.code;
  MSG message;
  const BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == -1) return 0;
  if (!translateShortcut(message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  const int code = static_cast<int>(message.message);
  // A private message that happens to carry one of the kit's own codes
  // must not look like one of them.
  if (code == EVENT_GADGET || code == EVENT_MENU || code == EVENT_CLOSE_WINDOW) return 0;
  return code;
}

}  // namespace kit
