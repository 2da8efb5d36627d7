"""Drives the Linux Ruvo as a Wayland client of weston, as a user would.

What differs from the X11 driver (linux_driver.py), whose reading of the
accessibility bus it keeps:

- Where things are. A Wayland client never knows where the compositor put
  its windows: Qt reports every widget's place relative to a window it
  believes to stand at the screen's corner, and draws the window's title
  bar itself, inside its surface. weston's scene graph says where each
  surface is; the title bar is what the surface holds beyond the window's
  own size.
- Input. xdotool's input goes into weston's window on the X display that
  weston is nested in, and weston hands it on to the program. weston takes
  pointer motion as relative moves, so every click first leaves weston's
  screen and enters it again at the place to click, which sets the place
  exactly.
- Captions are the titles that weston shows; the close request is a click
  on the title bar's close button (weston has no shortcut for it).
- The barrier (settle). weston asks a client whether it still answers
  (xdg_wm_base.ping) whenever the pointer enters one of its surfaces, and
  the client answers (pong) when it handles that event, in turn with every
  event weston sent it before. weston hands on the X input in order, so
  once the answer to a ping that follows the input is in weston's protocol
  log, the program has taken that input. The driver moves the pointer off
  the screen and back onto the main window's title bar to have weston ask;
  while the desktop's (GTK's) file dialog is up, onto that dialog's header
  bar, as GTK is a Wayland client of its own inside the program.
- The clipboard is the Wayland one, through wl-copy and wl-paste.
"""

import signal
import subprocess

from a11y import STATE_ACTIVE
from linux_driver import MAIN_CAPTION, LinuxDriver, ProgramEnded
from screen_grab import png
from waiting import TIMEOUT, DriverError, poll, stop_process
from wayland_session import MARGIN

# Text forms, most precise first, as programs offer them on Wayland.
_TEXT_TYPES = ("text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING")


class WaylandDriver(LinuxDriver):
    platform = "wayland"

    @property
    def features(self):
        own = {"mute_clipboard_owner", "box_title_buttons", "box_drag"}
        return (super().features - {"close_shortcut"}) | own

    def __init__(self, session, exe, scratch, cwd, mute_owner=None):
        # The X11 mute owner is of no use here: a stopped wl-copy is the
        # owner that never answers.
        super().__init__(session, exe, scratch, cwd, mute_owner=None)
        self.main_surface = None
        self.pointer = None
        self.dialog_title = None
        # The stopped wl-copy's connection in weston's log, and where its
        # requests start there.
        self.mute_client = self.mute_start = None

    # ------------------------------------------------------------ helpers

    def _x(self, *argv, check=True):
        return self.session.run_x(list(argv), check=check)

    def _views(self):
        """The program's views on weston's screen, the top-most first."""
        return [v for v in self.session.scene() if self.proc and v.pid == self.proc.pid]

    def _main_view(self, views=None):
        for view in self._views() if views is None else views:
            if view.role == "xdg_toplevel" and view.surface == self.main_surface:
                return view
        return None

    def _view(self, title):
        """The program's window with that title as weston shows it, or None."""
        return next((v for v in self._views() if v.role == "xdg_toplevel" and v.title == title), None)

    def _window_of(self, node):
        """The accessible object that stands for the system window the node
        is drawn in: a top-level window of the program, or a popup menu."""
        while True:
            if node.role == "popup menu":
                return node
            parent = node.parent()
            if parent is None or parent.role == "application":
                return node
            node = parent

    def _extents(self, node):
        window = self._window_of(node)
        wx, wy, ww, wh = window.extents()
        x, y, w, h = node.extents()

        def view():
            if window.role == "popup menu":
                return next((v for v in self._views() if v.role == "xdg_popup"), None)
            if window == self._frame():
                return self._main_view()
            return self._view(window.name)

        shown = poll(view, what="weston to show the window of %r" % (node.name,))
        left, top = self._content_origin(shown, ww, wh)
        return left + x - wx, top + y - wy, w, h

    @staticmethod
    def _content_origin(view, width, height):
        """Where a window's own area starts on the screen, given its size:
        Qt's title bar stands above it in the same surface, with an equal
        border at the left, the right and the bottom."""
        border = (view.width - width) // 2
        return view.x + border, view.y + view.height - height - border

    def _title_bar_middle(self, view, width, height):
        """The height of the middle of the title bar of a window of that
        size shown in that view."""
        _, top = self._content_origin(view, width, height)
        return (view.y + top) // 2

    def _enter(self, x, y, *then):
        """Leave weston's screen and enter it at (x, y), then the xdotool
        commands that follow."""
        self._x("xdotool", "mousemove", str(self.session.width + MARGIN // 2),
                str(self.session.height + MARGIN // 2), "mousemove", str(x), str(y), *then)
        self.pointer = (x, y)

    def _click(self, x, y):
        self._unsettled = True
        self._enter(x, y, "click", "1")

    def _activate(self, window):
        # A Wayland program cannot take the keyboard; the compositor gives it
        # to a window as it is shown. Wait until the window has it.
        def active():
            if window is None:
                node = self._frame()
            else:
                node = self._gtk_dialog() or next((w for w in self._windows() if w.name == window), None)
            return node is not None and node.state & STATE_ACTIVE

        poll(active, what="the window %r to have the keyboard" % (window or MAIN_CAPTION))

    # ---------------------------------------------------------- lifecycle

    def _program_env(self, clock):
        # The platform is Qt's own choice, as in a desktop's Wayland session.
        extra = super()._program_env(clock)
        del extra["QT_QPA_PLATFORM"]
        return extra

    def _wait_for_main_window(self):
        self.main_surface = None

        def main_window():
            if self.proc.poll() is not None:
                raise DriverError("the program ended at start with exit code %s" % self.proc.returncode)
            return self._view(MAIN_CAPTION)

        try:
            view = poll(main_window, timeout=2 * TIMEOUT, what="the main window to be shown")
        except DriverError as error:
            raise DriverError("%s; weston shows %r" % (error, self.session.scene())) from None
        self.main_surface = self.window = view.surface
        self._activate(None)

    # -------------------------------------------------------------- input

    def close_request(self):
        # The close button at the title bar's right end, where Qt's own
        # title bar has it.
        view = poll(self._main_view, what="the main window on weston's screen")
        _, _, w, h = self._frame().extents()
        left, _ = self._content_origin(view, w, h)
        # Qt's title bar: an 18 px button, 8 px from the window's right edge.
        self._click(left + w - 8 - 9, self._title_bar_middle(view, w, h))

    def settle(self, window=None):
        if not self._unsettled or not self.running():
            return
        what = "the program to take the input sent to it"
        try:
            if self.theme == "gtk3" and self._gtk_dialog():
                # The desktop's dialog is a Wayland client of its own, and
                # the input went to it.
                self._ping(self._gtk_header_bar, what)
            else:
                self._ping(self._main_title_bar, what)
                # NOTE: Qt hands the events it dispatched to the widgets
                # after its next look at the accessibility bus; what the
                # widgets then ask of weston (a title, a window shown or
                # hidden) goes ahead of the answer to a second ping.
                self._frame().name
                self._ping(self._main_title_bar, what)
        except ProgramEnded:
            pass
        self._unsettled = False

    def _main_title_bar(self, views):
        """A place on the main window's title bar, away from its buttons, or
        None when the window is gone."""
        main = self._main_view(views)
        extents = self._frame().extents() if main else None
        if extents is None:
            return None
        _, _, w, h = extents
        left, _ = self._content_origin(main, w, h)
        return left + 40, self._title_bar_middle(main, w, h)

    def _gtk_header_bar(self, views):
        """A place on the GTK dialog's header bar beside its Cancel button,
        where no control is, or None when the dialog is gone."""
        dialog = self._gtk_dialog()
        cancel = dialog.find("push button", "Cancel", depth=2) if dialog else None
        if cancel is None:
            return None
        x, y, w, h = self._extents(cancel)
        return x + w + 20, y + h // 2

    def _ping(self, place, what):
        """Have weston ping the client whose surface is at place(views) and
        wait for the answer."""
        log = self.session.protocol
        while True:
            views = self.session.scene()
            point = place(views)
            if point is None:
                return  # closed, with whatever input it had
            # NOTE: weston tells a client of the pointer's entering only when
            # it enters at another place than where it left.
            x, y = point[0] + (1 if self.pointer == point else 0), point[1]
            under = next((v for v in views if v.contains(x, y)), None)
            if under is None or under.pid != self.proc.pid:
                # Another program's surface over the place (wl-copy's, for a
                # moment): wait until it goes.
                poll(lambda: not self.running() or next(
                    (v for v in self.session.scene() if v.contains(x, y)), under).pid == self.proc.pid,
                    what="the program's window to be uncovered for %s" % what)
                continue
            start = log.read()
            self._enter(x, y)
            surface = "wl_surface@%d," % under.surface
            enter = log.wait(start, lambda m: m[2:4] == ("wl_pointer", "enter") and surface in m[4],
                             what="weston to move the pointer onto the program for %s" % what)
            client = log.messages[enter][0]
            pending = _pending_ping(log.messages, client, enter)
            if pending is None:
                ping = log.wait(enter, lambda m: m[0] == client and m[3] == "ping",
                                what="weston to ping the program for %s" % what)
                serial = log.messages[ping][4]
                log.wait(ping, lambda m: m[0] == client and m[3] == "pong" and m[4] == serial,
                         what="%s (no answer to weston's ping)" % what)
                return
            # weston asks once at a time: wait for that answer, then ask anew.
            log.wait(enter, lambda m: m[0] == client and m[3] == "pong" and m[4] == pending,
                     what="%s (no answer to an earlier ping)" % what)

    # ------------------------------------------------------- what is shown

    def caption(self):
        self.settle()
        view = self._main_view()
        return view.title if view else None

    def message(self, timeout=TIMEOUT):
        box = poll(self._message_box, timeout=timeout, what="a message box")

        def label():
            return next((n for n in box.children() if n.role == "label" and n.name), None)

        label = poll(label, what="the message box's text")
        view = poll(lambda: self._view(box.name), what="the message box on weston's screen")
        return view.title, label.name

    def dismiss_message(self):
        box = poll(self._message_box, what="a message box")
        poll(lambda: self._view(box.name), what="the message box on weston's screen")
        super().dismiss_message()

    def _box_title_row(self):
        """The message box, its view on weston's screen and its own title
        row: the box is frameless (its surface holds nothing but the box) and
        the row is the box's child that holds the box's title."""
        box = poll(self._message_box, what="a message box")
        view = poll(lambda: self._view(box.name), what="the message box on weston's screen")
        _, _, w, h = box.extents()
        if (view.width, view.height) != (w, h):
            raise AssertionError("the box %dx%d has a frame on weston's screen: %r" % (w, h, view))

        def row():
            return next((n for n in box.children() if n.find("label", box.name, depth=1)), None)

        return box, view, poll(row, what="the title row of the box %r" % box.name)

    def message_title_bar_buttons(self):
        _, _, row = self._box_title_row()
        return [n.name for n in row.children() if n.role == "push button"]

    def drag_message(self, dx, dy):
        box, before, row = self._box_title_row()
        x, y, w, h = self._extents(poll(lambda: row.find("label", box.name, depth=1), what="the box's title"))
        log = self.session.protocol
        start = log.read()
        self._unsettled = True
        self._enter(x + w // 2, y + h // 2, "mousedown", "1")
        # weston moves a window only while the button that the program asks
        # for the move with is still held.
        log.wait(start, lambda m: m[2:4] == ("xdg_toplevel", "move"), what="the box to ask weston to move it")
        self._x("xdotool", "mousemove_relative", "--", str(dx), str(dy), "mouseup", "1")
        self.pointer = (x + w // 2 + dx, y + h // 2 + dy)

        def moved():
            view = self._view(box.name)
            return view if view and (view.x, view.y) != (before.x, before.y) else None

        after = poll(moved, what="weston to move the box")
        return after.x - before.x, after.y - before.y

    def close_message_from_title_bar(self):
        _, _, row = self._box_title_row()
        close = poll(lambda: row.find("push button", "Close", depth=1), what="the title row's close button")
        x, y, w, h = self._extents(close)
        self._click(x + w // 2, y + h // 2)

    # ------------------------------------------------------- file dialogs

    def file_dialog(self, title, timeout=TIMEOUT):
        poll(lambda: self._view(title), timeout=timeout, what="the file dialog %r" % title)
        self.dialog = self.dialog_title = title
        return title

    def _dialog_open(self):
        return self._view(self.dialog_title) is not None

    # ---------------------------------------------------------- clipboard

    def _copy(self, mime_type, data):
        # wl-copy serves the clipboard in the background until another
        # program takes it, holding on to the output it was given.
        proc = subprocess.Popen(["wl-copy", "--type", mime_type], env=self.session.env(), stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        proc.communicate(data, timeout=TIMEOUT)

    def set_clipboard(self, text):
        self._copy("text/plain;charset=utf-8", text.encode("utf-8", errors="surrogatepass"))
        poll(lambda: self.clipboard() == text, what="wl-copy to own the clipboard")

    def set_clipboard_non_text(self):
        self._copy("image/png", png(2, 2, [b"\xff\x00\x00" * 2, b"\x00\x00\xff" * 2]))
        poll(lambda: self._targets() == ["image/png"], what="wl-copy to own the clipboard with a picture")

    def _targets(self):
        return self.session.run(["wl-paste", "--list-types"], check=False).split()

    def clipboard(self):
        self.settle()
        targets = self._targets()
        for target in _TEXT_TYPES:
            if target in targets:
                out = self.session.run(["wl-paste", "--no-newline", "--type", target], check=False, binary=True)
                return out.decode("utf-8", errors="surrogateescape")
        return None

    def take_clipboard_without_answering(self):
        # wl-copy, stopped once it owns the clipboard: weston hands it every
        # request for the text, and it never answers one.
        log = self.session.protocol
        start = log.read()
        self.mute = subprocess.Popen(["wl-copy", "--foreground", "--type", "text/plain;charset=utf-8", "mute"],
                                     env=self.session.env(), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owned = log.wait(start, lambda m: m[3] == "set_selection" and not m[4].startswith("nil"),
                         what="wl-copy to take the clipboard")
        self.mute_client = log.messages[owned][0]
        poll(lambda: "text/plain;charset=utf-8" in self._targets(), what="wl-copy to own the clipboard")
        # The window it takes the keyboard with must go first, or the keys
        # would go on going to it.
        poll(lambda: not any(v.pid == self.mute.pid for v in self.session.scene()),
             what="wl-copy's window to go")
        self.mute.send_signal(signal.SIGSTOP)
        self.mute_start = log.read()

    def mute_owner_requests(self):
        mute, self.mute = self.mute, None
        log = self.session.protocol
        log.read()
        requests = [m[4].split(",")[0].strip('"') for m in log.messages[self.mute_start:]
                    if m[0] == self.mute_client and m[2:4] == ("wl_data_source", "send")]
        mute.send_signal(signal.SIGCONT)
        stop_process(mute)
        return requests


def _pending_ping(messages, client, before):
    """The serial of weston's last ping to the client before that index, if
    the client has not answered it yet."""
    pending = None
    for who, _, _, name, args in messages[:before]:
        if who != client:
            continue
        if name == "ping":
            pending = args
        elif name == "pong" and args == pending:
            pending = None
    return pending
