// Kept apart: the X11 headers define names (KeyPress, None, Bool) that Qt's
// own headers use.
#include "tests/kit/qt/x11_helpers.h"

#include <X11/Xlib.h>

#include <memory>

namespace kit::qt::testing {

std::vector<long> windowProperty(unsigned long nativeWindow, const char* name) {
  // A connection of its own, so the answer is what the server holds and not what Qt believes. The
  // deleter closes it on every return path and is not called for a null display.
  const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                   XCloseDisplay);
  if (!display) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // False creates the atom if the server does not know it yet; the lookup then just finds no such
  // property.
  const Atom property = XInternAtom(display.get(), name, False);
  // The length counts 32-bit units, so at most 1024 items are read.
  if (XGetWindowProperty(display.get(), nativeWindow, property, 0, 1024, False, AnyPropertyType,
                         &type, &format, &count, &remaining, &data) != Success)
    return {};
  const std::unique_ptr<unsigned char, decltype(&XFree)> owned(data, XFree);
  // For a property the window lacks, Xlib still reports Success, with format 0 and no data.
  if (format != 32 || !data) return {};
  // NOTE: Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const long*>(data);
  return std::vector<long>(items, items + count);
}

std::vector<std::string> windowAtomNames(unsigned long nativeWindow, const char* name) {
  const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                   XCloseDisplay);
  if (!display) return {};
  std::vector<std::string> names;
  // Atoms belong to the server, not to a connection, so values read over windowProperty's own
  // connection can be named over this one.
  for (const long atom : windowProperty(nativeWindow, name)) {
    const std::unique_ptr<char, decltype(&XFree)> text(
        XGetAtomName(display.get(), static_cast<Atom>(atom)), XFree);
    if (text) names.emplace_back(text.get());
  }
  return names;
}

void sendCloseRequest(unsigned long nativeWindow) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = nativeWindow;
  request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes the message's data count as longs, the first naming the protocol and the
  // second the time.
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  request.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window.
  // Nothing here waits for that client to handle it; callers use takeEventsUntil for that.
  XSendEvent(display, nativeWindow, False, NoEventMask, &request);
  XFlush(display);
  XCloseDisplay(display);
}

}  // namespace kit::qt::testing
