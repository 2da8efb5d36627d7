/* xprobe: the X side of the end-to-end benchmark, where polling from a
 * script would be too coarse.
 *
 *   xprobe map TIMEOUT_S
 *     Prints "ready", then waits for the next top-level window that the
 *     window manager maps (no override-redirect, at least 100 x 60 pixels)
 *     and prints "SECONDS WINDOW PID": the CLOCK_MONOTONIC time at which it
 *     became viewable, its id and its _NET_WM_PID (0 when unset).
 *
 *   xprobe type WINDOW COUNT KEYSYM GAP_MS SKIP_BOTTOM TIMEOUT_S
 *     COUNT times: takes the window's picture, presses and releases KEYSYM
 *     through XTEST, and waits for damage to the window whose pixels differ
 *     from that picture in an area at least 4 pixels wide, outside the
 *     SKIP_BOTTOM rows at the bottom (status bars). A blinking caret only
 *     changes a strip of one to three pixels, so it never counts. Prints the
 *     milliseconds from the key press to that damage, or "timeout", one line
 *     per key, waiting GAP_MS between keys.
 *
 *   xprobe inked WINDOW X Y W H
 *     Prints how many pixels of that rectangle of the window differ from
 *     its top-left pixel: 0 for an empty stretch of an editor.
 *
 *   xprobe word WINDOW X Y W H
 *     Prints "X Y W H", the box in window coordinates of the first word of
 *     dark ink in that rectangle, read from the left: the columns that hold
 *     a pixel darker than half brightness, up to the first gap of six
 *     columns without one. Prints "none" when the rectangle holds no ink.
 */
#define _DEFAULT_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Waits for the next event until the deadline; returns 0 on timeout. */
static int nextEvent(Display *dpy, XEvent *ev, double deadline) {
  for (;;) {
    if (XPending(dpy)) {
      XNextEvent(dpy, ev);
      return 1;
    }
    double left = deadline - now();
    if (left <= 0) return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    struct timeval tv = {(time_t)left, (suseconds_t)((left - (time_t)left) * 1e6)};
    select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv);
  }
}

static unsigned long windowPid(Display *dpy, Window w) {
  Atom atom = XInternAtom(dpy, "_NET_WM_PID", False), type;
  int format;
  unsigned long count, after, pid = 0;
  unsigned char *data = NULL;
  if (XGetWindowProperty(dpy, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1)
    pid = *(unsigned long *)data;
  if (data) XFree(data);
  return pid;
}

static int ignoreErrors(Display *dpy, XErrorEvent *e) {
  (void)dpy;
  (void)e;
  return 0;
}

/* A window counts once it is viewable, managed and big enough to be a main
 * window or a dialog; tooltips and menus are override-redirect. */
static int counts(Display *dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return 0;
  /* Programs name their windows' class; the window manager's frames have
   * none. */
  XClassHint hint = {NULL, NULL};
  if (!XGetClassHint(dpy, w, &hint)) return 0;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return a.map_state == IsViewable && !a.override_redirect && a.width >= 100 && a.height >= 60;
}

static int waitMapped(Display *dpy, double timeout) {
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  printf("ready\n");
  fflush(stdout);
  double deadline = now() + timeout;
  XEvent ev;
  while (nextEvent(dpy, &ev, deadline)) {
    Window w = 0;
    if (ev.type == CreateNotify && ev.xcreatewindow.parent == root && !ev.xcreatewindow.override_redirect) {
      /* Clients are created on the root and reparented into a frame later;
       * from now on their own map events come to us. */
      XSelectInput(dpy, ev.xcreatewindow.window, StructureNotifyMask);
      XSync(dpy, False);
      w = ev.xcreatewindow.window;
    } else if (ev.type == MapNotify) {
      w = ev.xmap.window;
    }
    if (!w) continue;
    /* The frame may be mapped after the client: wait until viewable. */
    for (int i = 0; i < 200 && w; i++) {
      if (counts(dpy, w)) {
        printf("%.6f %lu %lu\n", now(), (unsigned long)w, windowPid(dpy, w));
        return 0;
      }
      XWindowAttributes a;
      if (!XGetWindowAttributes(dpy, w, &a) || a.map_state == IsUnmapped) break;
      usleep(1000);
    }
  }
  printf("timeout\n");
  return 1;
}

/* Width and height of the area in which two pictures differ. Rows are
 * compared whole first: most of them never change. */
static void changedArea(XImage *a, XImage *b, int rows, int *width, int *height) {
  int minX = a->width, maxX = -1, minY = rows, maxY = -1;
  int bytes = a->bits_per_pixel / 8 > 0 ? a->bits_per_pixel / 8 : 1;
  int rowBytes = a->width * bytes;
  for (int y = 0; y < rows; y++) {
    const unsigned char *p = (const unsigned char *)a->data + (long)y * a->bytes_per_line;
    const unsigned char *q = (const unsigned char *)b->data + (long)y * b->bytes_per_line;
    if (memcmp(p, q, rowBytes) == 0) continue;
    int first = 0, last = rowBytes - 1;
    while (p[first] == q[first]) first++;
    while (p[last] == q[last]) last--;
    if (first / bytes < minX) minX = first / bytes;
    if (last / bytes > maxX) maxX = last / bytes;
    if (y < minY) minY = y;
    maxY = y;
  }
  *width = maxX < 0 ? 0 : maxX - minX + 1;
  *height = maxY < 0 ? 0 : maxY - minY + 1;
}

static int typeKeys(Display *dpy, Window w, int count, const char *keysym, int gapMs, int skipBottom,
                    double timeout) {
  int base, error;
  if (!XDamageQueryExtension(dpy, &base, &error)) {
    fprintf(stderr, "xprobe: no DAMAGE extension\n");
    return 1;
  }
  KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
  if (!code) {
    fprintf(stderr, "xprobe: unknown key %s\n", keysym);
    return 1;
  }
  XWindowAttributes attr;
  if (!XGetWindowAttributes(dpy, w, &attr)) return 1;
  int rows = attr.height - skipBottom;
  if (rows < 1) rows = attr.height;
  Damage damage = XDamageCreate(dpy, w, XDamageReportRawRectangles);
  for (int i = 0; i < count; i++) {
    XSync(dpy, False);
    XEvent ev;
    while (XPending(dpy)) XNextEvent(dpy, &ev);
    XImage *before = XGetImage(dpy, w, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (!before) return 1;
    double start = now();
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
    double deadline = start + timeout, shown = -1;
    while (shown < 0 && nextEvent(dpy, &ev, deadline)) {
      if (ev.type != base + XDamageNotify) continue;
      double at = now();
      /* Take the rest of a burst before looking, and time the last of it:
       * this never reports a change earlier than it happened. */
      while (XPending(dpy)) {
        XNextEvent(dpy, &ev);
        if (ev.type == base + XDamageNotify) at = now();
      }
      XImage *after = XGetImage(dpy, w, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
      if (!after) break;
      int width, height;
      changedArea(before, after, rows, &width, &height);
      XDestroyImage(after);
      if (width >= 4 && height >= 4) shown = at;
    }
    XDestroyImage(before);
    if (shown < 0)
      printf("timeout\n");
    else
      printf("%.3f\n", (shown - start) * 1000.0);
    fflush(stdout);
    usleep(gapMs * 1000);
  }
  XDamageDestroy(dpy, damage);
  return 0;
}

static int inked(Display *dpy, Window w, int x, int y, int width, int height) {
  XImage *image = XGetImage(dpy, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (!image) {
    printf("-1\n");
    return 1;
  }
  unsigned long paper = XGetPixel(image, 0, 0), count = 0;
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++) count += XGetPixel(image, i, j) != paper;
  XDestroyImage(image);
  printf("%lu\n", count);
  return 0;
}

/* A pixel's brightness from 0 to 255, through the image's colour masks. */
static int brightness(XImage *image, unsigned long pixel) {
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  int sum = 0;
  for (int c = 0; c < 3; c++) {
    unsigned long mask = masks[c], value = pixel & mask;
    if (!mask) continue;
    while (!(mask & 1)) {
      mask >>= 1;
      value >>= 1;
    }
    sum += (int)(value * 255 / mask);
  }
  return sum / 3;
}

static int firstWord(Display *dpy, Window w, int x, int y, int width, int height) {
  XImage *image = XGetImage(dpy, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (!image) {
    printf("none\n");
    return 1;
  }
  int left = -1, right = -1, top = height, bottom = -1;
  for (int i = 0; i < width && (right < 0 || i - right <= 6); i++) {
    for (int j = 0; j < height; j++) {
      if (brightness(image, XGetPixel(image, i, j)) >= 128) continue;
      if (left < 0) left = i;
      right = i;
      if (j < top) top = j;
      if (j > bottom) bottom = j;
    }
  }
  XDestroyImage(image);
  if (left < 0)
    printf("none\n");
  else
    printf("%d %d %d %d\n", x + left, y + top, right - left + 1, bottom - top + 1);
  return 0;
}

int main(int argc, char **argv) {
  Display *dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "xprobe: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  if (argc == 3 && strcmp(argv[1], "map") == 0) return waitMapped(dpy, atof(argv[2]));
  if (argc == 8 && strcmp(argv[1], "type") == 0)
    return typeKeys(dpy, (Window)strtoul(argv[2], NULL, 0), atoi(argv[3]), argv[4], atoi(argv[5]),
                    atoi(argv[6]), atof(argv[7]));
  if (argc == 7 && strcmp(argv[1], "inked") == 0)
    return inked(dpy, (Window)strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]),
                 atoi(argv[5]), atoi(argv[6]));
  if (argc == 7 && strcmp(argv[1], "word") == 0)
    return firstWord(dpy, (Window)strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]),
                     atoi(argv[5]), atoi(argv[6]));
  fprintf(stderr,
          "usage: xprobe map TIMEOUT_S\n"
          "       xprobe inked WINDOW X Y W H\n"
          "       xprobe word WINDOW X Y W H\n"
          "       xprobe type WINDOW COUNT KEYSYM GAP_MS SKIP_BOTTOM TIMEOUT_S\n");
  return 2;
}
