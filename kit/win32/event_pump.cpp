// The system's next message, through the active kit window's shortcut
// table.
#include "kit/core/shortcuts.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {
namespace {

bool held(int key) { return GetKeyState(key) < 0; }

core::Modifiers heldModifiers() { return {held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU)}; }

// Whether the control with the focus is a rich edit control that may be
// written.
bool writableEditorHasFocus() {
  HWND focus = GetFocus();
  if (!focus) return false;
  wchar_t className[32];
  if (!GetClassNameW(focus, className, 32)) return false;
  if (lstrcmpiW(className, L"RichEdit20W") != 0 && lstrcmpiW(className, L"RichEdit") != 0)
    return false;
  return (GetWindowLongW(focus, GWL_STYLE) & ES_READONLY) == 0;
}

bool belongsToEditor(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const auto key = static_cast<std::uint16_t>(message.wParam);
  return core::belongsToWritableEditor(key, heldModifiers()) && writableEditorHasFocus();
}

// Only key messages can be shortcuts. Asking for the active window is a
// request to Wine's server, which every other message (each caret blink's
// timer, each paint) would pay for too.
bool mayBeShortcut(const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
      return true;
    default:
      return false;
  }
}

// True when a shortcut consumed the message.
bool translateShortcut(MSG& message) {
  if (!mayBeShortcut(message)) return false;
  HWND active = GetActiveWindow();
  WindowRecord* window = findWindow(active);
  if (!window || !window->accelerators) return false;
  if (belongsToEditor(message)) return false;
  return TranslateAcceleratorW(active, window->accelerators.get(), &message) != 0;
}

}  // namespace
}  // namespace kit::win32

namespace kit::backend {

using namespace win32;

int handleSystemMessage() {
  MSG message;
  const BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == -1) return 0;
  if (!translateShortcut(message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.message);
}

}  // namespace kit::backend
