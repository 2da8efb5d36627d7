// InputHold: the program's windows kept answering, and taking no input,
// while the one thread of the program works for seconds.
#include "kit/win32/win32_kit.h"

namespace kit::win32 {
namespace {

// Keys, mouse buttons and wheels, over the client area or the frame.
bool isInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
         (message >= WM_NCMOUSEHOVER && message <= WM_MOUSELEAVE) || message == WM_INPUT;
}

// A paint that is never validated would come back at once, for ever: one
// call answers a bounded number of messages.
constexpr int MESSAGES_PER_ANSWER = 1000;

HCURSOR waitCursor() { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)); }

}  // namespace

InputHold::InputHold() : cursor_(SetCursor(waitCursor())), wasHeld_(state().inputHeld) {
  state().inputHeld = true;
}

InputHold::~InputHold() {
  state().inputHeld = wasHeld_;
  SetCursor(cursor_);
}

void InputHold::answer() {
  MSG message;
  for (int count = 0; count < MESSAGES_PER_ANSWER; ++count) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
    if (message.message == WM_QUIT) {
      // For the loop that comes after the hold.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!isInput(message.message)) DispatchMessageW(&message);
  }
  // NOTE: taking a mouse move from the queue sets the cursor of the
  // control under it (the editor's I-beam).
  SetCursor(waitCursor());
}

}  // namespace kit::win32
