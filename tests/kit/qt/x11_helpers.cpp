// Kept apart: the X11 headers define names (KeyPress, None, Bool) that Qt's
// own headers use.
#include "tests/kit/qt/x11_helpers.h"

#include <X11/Xlib.h>

namespace kit::qt::testing {

void sendCloseRequest(unsigned long nativeWindow) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = nativeWindow;
  request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, nativeWindow, False, NoEventMask, &request);
  XFlush(display);
  XCloseDisplay(display);
}

}  // namespace kit::qt::testing
