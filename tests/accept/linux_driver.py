"""Drives the Linux Ruvo on a private Xvfb display, as a user would.

Input is real X input through the XTEST extension (xdotool); the window
manager (openbox) turns close requests into WM_DELETE_WINDOW; the clipboard
is the X clipboard (xclip); faketime sets the program's clock.

What the program shows is read the way assistive technology reads it: the
session runs its own D-Bus with the accessibility bus, Qt publishes its
widgets there (AT-SPI), and busctl asks for names, roles, states and screen
positions. That finds the menu headings and items to click (the counterpart
of GetMenuItemRect on Windows), a message box's title and text, and where
the keyboard focus is.

The editor's text is read the same way, through the accessibility text
interface that the kit serves for it (GetText from the first offset to the
end). The widget holds every line break as CR LF, as controlText gives the
text, and reading it changes nothing: not the caption, the clipboard or the
selection.

Before it reads anything after input, the driver waits until the program has
taken that input (settle): a _NET_WM_PING round trip through the program's X
event queue (x_ping.py), as a window manager asks whether a program still
answers.
"""

import os
import resource
import shutil
import subprocess
import time

from a11y import STATE_ACTIVE, STATE_FOCUSED, STATE_SHOWING, A11y
from driver import Driver
from screen_grab import grab_rows, png
from waiting import TIMEOUT, DriverError, poll, read_line, stop_process
from x_ping import WindowGone, ping

MAIN_CAPTION = "Ruvo - a simple notepad"
OPEN_TITLE = "Choose the movie to play"
SAVE_TITLE = "Please choose file to save"


class ProgramEnded(DriverError):
    """The program ended while the driver waited for something of it."""


class LinuxDriver(Driver):
    platform = "linux"
    # "full_device" is a filled tmpfs when one can be mounted (as root).

    @property
    def features(self):
        full = {"full_device"} if self.session.full_folder else set()
        mute = {"mute_clipboard_owner"} if self.mute_owner_exe else set()
        return frozenset({"clock", "non_text_clipboard", "private_home", "screen_pixels",
                          "desktop_file_dialog", "locale", "close_shortcut", "box_title_bar"} | full | mute)

    def __init__(self, session, exe, scratch, cwd, mute_owner=None):
        """session: a started XSession; exe: the built binary; scratch: an
        empty folder of the driver's own (never the scenario's folder); cwd:
        the program's working folder; mute_owner: the built
        mute_clipboard_owner, or None."""
        self.mute_owner_exe = mute_owner
        self.mute = None
        self.home_env = {}
        self.session = session
        self.cwd = cwd
        self.a11y = A11y(session)
        self.exe = exe
        self.scratch = scratch
        self.proc = self.window = self.dialog = self.log = self.frame = None
        # Input was sent that the program may not have taken yet.
        self._unsettled = False
        # Qt's own theme, whatever the calling desktop: Qt's own file dialog.
        self.theme = "generic"
        self.locale = {}

    # ------------------------------------------------------------ helpers

    def _x(self, *argv, check=True):
        return self.session.run(list(argv), check=check)

    def _input(self, *argv):
        """Real input through xdotool: the program may not have taken it yet
        when xdotool ends, which settle() waits for."""
        self._unsettled = True
        self._x("xdotool", *argv)

    def _app(self):
        def app():
            if not self.running():
                raise ProgramEnded("the program ended with exit code %s" % self.proc.returncode)
            return self.a11y.application(self.proc.pid)

        return poll(app, what="the program on the accessibility bus")

    def _windows(self):
        """Top-level accessible windows of the program that are showing."""
        return [w for w in self._app().children() if w.state & STATE_SHOWING]

    def _frame(self):
        # The main window is the program's top-level object that holds the
        # menu bar; its role depends on the widget class the kit uses.
        if self.frame is None:
            def find():
                for w in self._app().children():
                    if w.find("menu bar", depth=2):
                        return w
                return None

            self.frame = poll(find, what="the main window on the accessibility bus")
        return self.frame

    def _x_window(self, title):
        """X window id of the program's visible top-level window with that title."""
        out = self._x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid),
                      "--name", "", check=False)
        for w in out.split():
            if self._x_title(int(w)) == title:
                return int(w)
        return None

    def _x_title(self, window):
        out = self._x("xprop", "-id", str(window), "_NET_WM_NAME", check=False)
        if "=" not in out:
            return None
        value = out.split("=", 1)[1].strip()
        if len(value) < 2 or value[0] != '"' or value[-1] != '"':
            return None
        return _unquote_xprop(value[1:-1])

    def _activate(self, window):
        self._x("xdotool", "windowactivate", "--sync", str(window), check=False)
        poll(lambda: self._x("xdotool", "getactivewindow", check=False).strip() == str(window),
             what="window %d to become active" % window)

    def _extents(self, node):
        """Where an accessible object is on the screen: (x, y, width,
        height). Qt on X11 knows its windows' places and reports screen
        positions."""
        return node.extents()

    def _centre(self, node):
        x, y, w, h = self._extents(node)
        return x + w // 2, y + h // 2

    def _click(self, x, y):
        # NOTE: "mousemove --sync" waits for a motion that never comes when
        # the pointer already stands there; the server keeps XTEST events in
        # order, so the click lands after the move without it.
        self._input("mousemove", str(x), str(y), "click", "1")

    # ---------------------------------------------------------- lifecycle

    def start(self, clock=None):
        self.frame = None
        self._unsettled = False
        self.log = open(os.path.join(self.scratch, "ruvo.log"), "wb")
        self.proc = subprocess.Popen([self.exe], cwd=self.cwd, env=self.session.env(self._program_env(clock)),
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self._wait_for_main_window()

    def _program_env(self, clock):
        """What the program's environment adds to the session's."""
        # Qt publishes its widgets on the accessibility bus only when asked.
        extra = {"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                 "QT_QPA_PLATFORMTHEME": self.theme, **self.locale}
        extra.update(self.home_env)
        if clock is not None:
            # The program's clock is the local wall clock alone; with TZ=UTC
            # local and universal time agree, so the faked moment is exact.
            # NOTE: the faketime command forks, so the window would carry
            # another process id; preloading its library keeps ours.
            extra.update({"TZ": "UTC", "LD_PRELOAD": _faketime_library(), "FAKETIME": "@" + clock,
                          "FAKETIME_DONT_FAKE_MONOTONIC": "1"})
        return extra

    def _wait_for_main_window(self):
        def main_window():
            if self.proc.poll() is not None:
                raise DriverError("the program ended at start with exit code %s" % self.proc.returncode)
            return self._x_window(MAIN_CAPTION)

        try:
            self.window = poll(main_window, timeout=2 * TIMEOUT, what="the main window to be shown")
        except DriverError as error:
            out = self._x("xdotool", "search", "--all", "--pid", str(self.proc.pid), "--name", "", check=False)
            seen = [(w, self._x_title(int(w)), "viewable" if "IsViewable" in self._x("xwininfo", "-id", w,
                     check=False) else "not viewable") for w in out.split()]
            # What the window manager made of them, for a window left unmapped.
            wm = self.session.wm
            managed = self._x("xprop", "-root", "_NET_CLIENT_LIST", check=False).strip()
            parents = [line.strip() for w in out.split()
                       for line in self._x("xwininfo", "-children", "-id", w, check=False).splitlines()
                       if "Parent window id" in line]
            raise DriverError("%s; the program's windows: %r; parents: %r; %s; openbox %s; the program's "
                              "threads: %s" % (error, seen, parents, managed,
                                               "running" if wm and wm.poll() is None else "gone",
                                               _stacks(self.proc.pid))) from None
        self._activate(self.window)

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError("the program did not end within %.0f s" % timeout) from None

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self):
        stop_process(self.proc)
        if self.mute:
            self.mute_owner_requests()
        if self.log:
            self.log.close()
            self.log = None

    def program_output(self):
        """What the program wrote to stdout and stderr, for failure reports."""
        try:
            with open(os.path.join(self.scratch, "ruvo.log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def use_home(self, home):
        # The desktop's folders for settings, caches and data all below it,
        # whatever the calling shell says.
        self.home_env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                         "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                         "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                         "XDG_STATE_HOME": os.path.join(home, ".local", "state")}

    # -------------------------------------------------------------- input

    def menu(self, heading, item):
        bar = poll(lambda: self._frame().find("menu bar", depth=2), what="the menu bar")
        head = poll(lambda: bar.find("menu item", heading, depth=1), what="the %r heading" % heading)
        self._click(*self._centre(head))

        def shown_item():
            popup = head.find("popup menu", depth=1)
            if popup and popup.state & STATE_SHOWING:
                return popup.find("menu item", item, depth=1)
            return None

        entry = poll(shown_item, what="the %r menu to drop down with %r" % (heading, item))
        self._click(*self._centre(entry))

        def closed():
            if not self.running():
                return True  # Quit
            popup = head.find("popup menu", depth=1)
            return popup is None or not popup.state & STATE_SHOWING

        poll(closed, what="the %r menu to close" % heading)

    def keys(self, combo):
        self._input("key", "--clearmodifiers", combo)

    def type_text(self, text):
        # NOTE: xdotool types "\n" as Linefeed, which no editor takes as a
        # line break; the Return key is what a user presses.
        for i, line in enumerate(text.split("\n")):
            if i:
                self.keys("Return")
            if line:
                self._input("type", "--delay", "15", "--", line)

    def _editor(self):
        return poll(lambda: self._frame().find("text", depth=3), what="the editor on the accessibility bus")

    def click_editor(self):
        self._click(*self._centre(self._editor()))

    def click_into_window(self):
        # Low and left in the editor: a box stands over the window's centre.
        x, y, w, h = self._extents(self._editor())
        self._click(x + 20, y + h - 20)

    def close_request(self):
        # wmctrl asks openbox, which sends WM_DELETE_WINDOW as the title-bar
        # close button does.
        self._x("wmctrl", "-i", "-c", hex(self.window))

    def settle(self, window=None):
        if not self._unsettled or not self.running():
            return
        if window is None:
            # NOTE: while the desktop's file dialog is up, the toolkit leaves
            # its own X events waiting until the dialog closes; the input
            # goes to the dialog, whose GTK answers the ping once it has
            # handled every event before it.
            gtk = self.theme == "gtk3" and self.dialog is not None and self._dialog_open()
            window = self.dialog if gtk else self.window
        what = "the program to take the input sent to it"
        try:
            ping(self.session.display, window, TIMEOUT, what)
            if window == self.window:
                # NOTE: Qt answers the ping as it takes the X events before
                # it and hands them to the widgets right after, ahead of its
                # next look at the accessibility bus; what the widgets then
                # ask of the X server (a caption, a window shown or hidden)
                # is sent ahead of the answer to a second ping.
                self._frame().name
                ping(self.session.display, window, TIMEOUT, what)
        except (WindowGone, ProgramEnded):
            pass  # closed, with whatever input it had
        self._unsettled = False

    # ------------------------------------------------------- what is shown

    def caption(self):
        self.settle()
        return self._x_title(self.window)

    def editor_text(self):
        # The program answers the accessibility bus from its event loop, once
        # it has handled the input that it took before the question.
        self.settle()
        editor = self._editor()

        def text():
            value = editor.text()
            return None if value is None else (value,)

        return poll(text, what="the editor's text on the accessibility bus")[0]

    def status_text(self):
        self.settle()
        bar = poll(lambda: self._frame().find("status bar", depth=2)
                   or self._frame().find(None, "Status bar", depth=2), what="the status bar")

        def texts():
            # The field is a label in the bar; a bare status bar shows its
            # message as its own name.
            names = [n.name for n in bar.children() if n.role == "label"]
            if bar.role == "status bar":
                names.append(bar.name)
            return [n for n in names if n]

        found = texts()
        return found[0] if found else ""

    def editor_has_focus(self):
        self.settle()
        return bool(self._frame().state & STATE_ACTIVE and self._editor().state & STATE_FOCUSED)

    def window_looks_greyed(self):
        # Text is drawn black on the light bar; greyed text has no pixel
        # darker than mid-grey.
        self.settle()
        bar = poll(lambda: self._frame().find("menu bar", depth=2), what="the menu bar")
        parts = [h for h in bar.children() if h.role == "menu item"]
        status = poll(lambda: self._frame().find("status bar", depth=2)
                      or self._frame().find(None, "Status bar", depth=2), what="the status bar")
        parts += [n for n in status.children() if n.role == "label" and n.name]
        for part in parts:
            x, y, w, h = self._extents(part)
            darkest = min(min(row[i:i + 3]) for row in grab_rows(self.session.display, (x, y, w, h))
                          for i in range(0, len(row), 3))
            if darkest > 100:
                return True
        return False

    def _message_box(self):
        for w in self._windows():
            if w.role in ("alert", "alert message", "dialog") and w.name not in (OPEN_TITLE, SAVE_TITLE):
                return w
        return None

    def message(self, timeout=TIMEOUT):
        box = poll(self._message_box, timeout=timeout, what="a message box")
        # The box's text is its one label; its title is the window's name,
        # which must agree with what the window manager shows.

        def label():
            # The box's icon and button row are unnamed; its text is the
            # one named label.
            return next((n for n in box.children() if n.role == "label" and n.name), None)

        label = poll(label, what="the message box's text")
        window = poll(lambda: self._x_window(box.name), what="the message box's X window")
        return self._x_title(window), label.name

    def dismiss_message(self):
        box = poll(self._message_box, what="a message box")
        button = poll(lambda: box.find("push button", "OK", depth=3), what="the message box's OK button")
        self._click(*self._centre(button))
        poll(lambda: not self._message_box(), what="the message box to close")

    def no_message(self):
        self.settle()
        return self._message_box() is None

    def close_message_from_title_bar(self):
        # As for the main window: openbox sends WM_DELETE_WINDOW.
        box = poll(self._message_box, what="a message box")
        window = poll(lambda: self._x_window(box.name), what="the message box's X window")
        self._x("wmctrl", "-i", "-c", hex(window))

    # ------------------------------------------------------- file dialogs

    def file_dialog(self, title, timeout=TIMEOUT):
        self.dialog = poll(lambda: self._x_window(title), timeout=timeout, what="the file dialog %r" % title)
        self.dialog_title = title
        return self.dialog

    def _dialog_open(self):
        return self._x_window(self.dialog_title) == self.dialog

    def choose_path(self, path):
        chooser = self._gtk_dialog()
        if chooser:
            self._choose_path_gtk(chooser, path)
            return
        self._activate(self.dialog)
        # The name box has the focus when the dialog opens and may hold a
        # proposed name.
        self.keys("ctrl+a")
        self.type_text(path)
        self.keys("Return")
        # NOTE: while the name box's completion list shows, it takes a Return
        # itself; the list may show again as the folder's entries come in.
        # HACK: the dialog handles a Return at once, so when the program has
        # taken it and the dialog is still up with no message in front of it,
        # the list had it: press Return again.
        end = time.monotonic() + TIMEOUT
        while True:
            self.settle()
            if not self._qt_dialog_shown() or not self.no_message():
                break
            if time.monotonic() > end:
                raise DriverError("timed out after %.0f s waiting for the file dialog to take %r"
                                  % (TIMEOUT, path))
            self._activate(self.dialog)
            self.keys("Return")
        poll(lambda: not self._dialog_open(), what="the file dialog to take %r" % path)

    def _qt_dialog_shown(self):
        try:
            return any(w.role == "dialog" and w.name == self.dialog_title for w in self._windows())
        except ProgramEnded:
            return False  # a close request made during the dialog ends the program

    def file_dialog_shows(self, name):
        dialog = next((w for w in self._windows() if w.name == self.dialog_title), None)
        if dialog is None:
            raise DriverError("the file dialog %r is not on the accessibility bus" % self.dialog_title)
        return dialog.find(name=name, depth=8) is not None

    def cancel_dialog(self):
        self._activate(self.dialog)
        self.keys("Escape")
        poll(lambda: not self._dialog_open(), what="the file dialog to close")

    # The GTK file dialog, which Qt's GTK platform theme shows. GTK publishes
    # it on the accessibility bus as an application of its own.

    def use_desktop_file_dialog(self):
        self.theme = "gtk3"

    def _gtk_dialog(self):
        if self.theme != "gtk3":
            return None
        app = self.a11y.application(self.proc.pid, "gtk")
        for window in app.children() if app else []:
            if (window.role == "file chooser" and window.name == self.dialog_title
                    and window.state & STATE_SHOWING):
                return window
        return None

    def file_dialog_is_the_desktops(self):
        return self._gtk_dialog() is not None

    def _gtk_name_box(self, chooser):
        # The save dialog's name box sits above the folder view, the first
        # control of the file chooser widget; in a dialog with a header bar
        # (GTK's choice on Wayland) it is in the bar, beside its label.
        header = chooser.children()[0] if chooser.children() else None
        label = header.find("label", "Name", depth=2) if header and header.role == "panel" else None
        if label is not None:
            return label.parent().find("text", depth=1)
        widget = chooser.find("file chooser", depth=2)
        first = widget.children()[0] if widget else None
        return first.find("text", depth=2) if first else None

    def file_dialog_name(self):
        chooser = poll(self._gtk_dialog, what="the GTK file dialog")
        box = self._gtk_name_box(chooser)
        if box is None:
            return None
        value = box._call("Text", "GetText", "ii", 0, -1)
        return value[0] if value else None

    def _gtk_focused_text(self, node, depth=12):
        """The text box that has the keyboard focus below node, or None."""
        for child in node.children():
            state = child.state
            if not state & STATE_SHOWING:
                continue
            if child.role == "text" and state & STATE_FOCUSED:
                return child
            found = self._gtk_focused_text(child, depth - 1) if depth > 1 else None
            if found:
                return found
        return None

    def _choose_path_gtk(self, chooser, path):
        self._activate(self.dialog)
        if self._gtk_name_box(chooser) is None:
            # The open dialog has no name box until Ctrl+L asks for one.
            self.keys("ctrl+l")
            self.settle(self.dialog)
            poll(lambda: self._gtk_focused_text(chooser), what="the GTK open dialog's location box")
        # NOTE: the name box's completion list takes a Return itself when one
        # of its rows is selected, as a row is when the pointer moves over it;
        # a Return with no row selected closes the list and goes on to the
        # dialog, which answers once it has looked the file up.
        # HACK: the pointer waits in a corner of the screen, away from where
        # the list shows.
        self._input("mousemove", str(self.session.width - 1), str(self.session.height - 1))
        self.keys("ctrl+a")
        self.type_text(path)
        self.keys("Return")
        poll(lambda: not self._dialog_open(), what="the GTK file dialog to take %r" % path)

    def use_locale(self, name):
        # The locale is made for the program alone, in a folder of the
        # driver's own that LOCPATH names, so the machine needs none.
        language, _, charset = name.partition(".")
        folder = os.path.join(self.scratch, "locales")
        made = os.path.join(folder, name)
        if not os.path.isdir(made):
            os.makedirs(folder, exist_ok=True)
            result = subprocess.run(["localedef", "-c", "-i", language, "-f", charset or "UTF-8", made],
                                    capture_output=True, text=True, timeout=TIMEOUT)
            if not os.path.isdir(made):
                raise DriverError("localedef could not make %s: %s" % (name, result.stderr))
        # LANGUAGE, which a desktop may set, would take precedence over it.
        self.locale = {"LOCPATH": folder, "LANG": name, "LC_ALL": name, "LANGUAGE": ""}

    def file_dialog_buttons(self):
        def qt_dialog():
            return next((w for w in self._windows() if w.role == "dialog" and w.name == self.dialog_title),
                        None)

        window = self._gtk_dialog() or poll(qt_dialog, what="the file dialog on the accessibility bus")
        names = []

        def collect(node, depth):
            for child in node.children():
                if child.role == "push button" and child.state & STATE_SHOWING:
                    names.append(child.name)
                elif depth > 1:
                    collect(child, depth - 1)

        collect(window, 6)
        return names

    def full_device_path(self):
        return os.path.join(self.session.full_folder, "lost.txt")

    def file_the_editor_cannot_hold(self, folder):
        size = 200 << 20
        path = os.path.join(folder, "larger than memory.txt")
        with open(path, "wb") as f:
            f.write(b"a line of a large file\n" * (size // 23))
        # Reading takes two bytes a byte, the editor's copy one more: the cap
        # leaves room for the first and not for both.
        with open("/proc/%d/statm" % self.proc.pid) as f:
            in_use = int(f.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
        limit = in_use + size * 5 // 2
        resource.prlimit(self.proc.pid, resource.RLIMIT_AS, (limit, limit))
        return path

    # ---------------------------------------------------------- clipboard

    def _x_in(self, argv, data):
        # xclip keeps serving the selection in the background; it ends when
        # another program takes the clipboard or the display goes away.
        proc = subprocess.Popen(argv, env=self.session.env(), stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        proc.communicate(data, timeout=TIMEOUT)

    def set_clipboard(self, text):
        self._x_in(["xclip", "-selection", "clipboard", "-i"], text.encode("utf-8", errors="surrogatepass"))
        poll(lambda: self.clipboard() == text, what="xclip to own the clipboard")

    def set_clipboard_non_text(self):
        picture = png(2, 2, [b"\xff\x00\x00" * 2, b"\x00\x00\xff" * 2])
        self._x_in(["xclip", "-selection", "clipboard", "-t", "image/png", "-i"], picture)
        poll(lambda: "image/png" in self._targets(), what="xclip to own the clipboard with a picture")

    def _targets(self):
        return self._x("xclip", "-selection", "clipboard", "-o", "-t", "TARGETS", check=False).split()

    def clipboard(self):
        self.settle()
        targets = self._targets()
        for target in ("UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"):
            if target in targets:
                out = self.session.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                                       check=False, binary=True)
                return out.decode("utf-8", errors="surrogateescape")
        return None

    def take_clipboard_without_answering(self):
        self.mute = subprocess.Popen([self.mute_owner_exe], env=self.session.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = read_line(self.mute.stdout.fileno(), TIMEOUT, "the mute owner to take the clipboard")
        if line != "ready":
            raise DriverError("the mute owner could not take the clipboard: %r" % line)

    def mute_owner_requests(self):
        # Closing its input ends it; what it printed until then is every
        # request it was sent.
        mute, self.mute = self.mute, None
        mute.stdin.close()
        out = mute.stdout.read()
        mute.stdout.close()
        mute.wait(TIMEOUT)
        return [line.split()[1] for line in out.decode().splitlines() if line.startswith("request ")]


def _stacks(pid):
    """Where each thread of a process stands, when gdb is there to say."""
    gdb = shutil.which("gdb")
    if not gdb:
        return "(no gdb to ask)"
    try:
        out = subprocess.run([gdb, "-p", str(pid), "-batch", "-ex", "thread apply all bt 12"],
                             capture_output=True, text=True, timeout=2 * TIMEOUT).stdout
    except subprocess.TimeoutExpired:
        return "(gdb did not answer)"
    frames = [line for line in out.splitlines() if line.startswith(("#", "Thread "))]
    return " | ".join(frames)[:6000]


def _faketime_library():
    for folder in ("/usr/lib/x86_64-linux-gnu/faketime", "/usr/lib/faketime", "/usr/local/lib/faketime"):
        path = os.path.join(folder, "libfaketime.so.1")
        if os.path.exists(path):
            return path
    raise DriverError("libfaketime.so.1 not found (Debian package faketime)")


def _unquote_xprop(value):
    """Undo xprop's quoting of a string property (backslash escapes)."""
    raw, out, i = value.encode("utf-8"), bytearray(), 0
    while i < len(raw):
        if raw[i] == 0x5C and i + 1 < len(raw):
            j = i + 1
            while j < len(raw) and j < i + 4 and 0x30 <= raw[j] <= 0x37:
                j += 1
            if j > i + 1:
                out.append(int(raw[i + 1:j], 8))
                i = j
            else:
                out.append(raw[i + 1])
                i += 2
        else:
            out.append(raw[i])
            i += 1
    return out.decode("utf-8", errors="replace")
