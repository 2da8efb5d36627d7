// An X client that takes the CLIPBOARD selection and never answers a request
// for it, as a program that has hung would. It prints "ready" once it owns
// the clipboard, then one line per request it ignores ("request TARGET
// SECONDS", the seconds on the monotonic clock), and ends when its standard
// input closes or another client takes the clipboard ("lost").
//   mute_clipboard_owner --answer-targets
// answers TARGETS, naming two forms of text, and only that, as a program
// that hangs part-way would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void reportRequest(Display* display, const XSelectionRequestEvent& request) {
  char* name = XGetAtomName(display, request.target);
  std::printf("request %s %.3f\n", name ? name : "?", monotonicSeconds());
  std::fflush(stdout);
  if (name) XFree(name);
}

// Names the text forms on offer, and says it was asked.
void answerTargets(Display* display, const XSelectionRequestEvent& request) {
  const Atom offered[] = {request.target, XInternAtom(display, "UTF8_STRING", False),
                          XInternAtom(display, "text/plain;charset=utf-8", False)};
  XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(offered), 3);
  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.requestor = request.requestor;
  answer.xselection.selection = request.selection;
  answer.xselection.target = request.target;
  answer.xselection.property = request.property;
  answer.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &answer);
  XFlush(display);
  std::printf("answered %s %.3f\n", "TARGETS", monotonicSeconds());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool answersTargets = argc > 1 && std::strcmp(argv[1], "--answer-targets") == 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window) {
    std::fprintf(stderr, "cannot take the clipboard\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  const int connection = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest && answersTargets &&
          event.xselectionrequest.target == targets && event.xselectionrequest.property != None) {
        answerTargets(display, event.xselectionrequest);
      } else if (event.type == SelectionRequest) {
        reportRequest(display, event.xselectionrequest);  // and no SelectionNotify, ever
      } else if (event.type == SelectionClear) {
        std::printf("lost\n");
        std::fflush(stdout);
        return 0;
      }
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection, &readable);
    FD_SET(STDIN_FILENO, &readable);
    if (select(connection + 1, &readable, nullptr, nullptr, nullptr) < 0) continue;
    if (FD_ISSET(STDIN_FILENO, &readable)) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  XCloseDisplay(display);
  return 0;
}
