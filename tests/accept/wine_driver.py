"""Drives the Windows Ruvo under Wine on a private Xvfb display, as a user would.

Input is real X input through the XTEST extension (xdotool), at the screen
positions that the Win32 API reports: Wine maps its screen onto the X root
window one to one. Characters that have no key on the keyboard map are typed
as Unicode key strokes (SendInput). The window manager (openbox) turns close
requests into WM_DELETE_WINDOW.

What the program shows is read by the probe (win32_probe/), a Win32 console
program that runs in the same Wine session and answers one line of JSON per
command: captions, the editor's text (WM_GETTEXT), message boxes' texts (the
box's static control), file dialogs, menu rectangles (GetMenuItemRect), the
keyboard focus (GetGUIThreadInfo) and the Windows clipboard.

Wine differences met here are marked NOTE (what Wine does) and HACK (what the
driver does about it).
"""

import json
import os
import subprocess
import time

from driver import Driver, mount_full_disk, unmount_full_disk
from waiting import TIMEOUT, DriverError, poll, read_line, stop_process
from x_display import start_openbox, start_xvfb
from x_ping import WindowGone, ping

# The first start of a prefix runs wineboot, which takes a while.
PREFIX_TIMEOUT = 180.0


def _hex_utf16(text):
    return text.encode("utf-16-le", errors="surrogatepass").hex()


def _centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


def _inside(point, rect):
    x, y = point
    return rect[0] <= x < rect[2] and rect[1] <= y < rect[3]


# ------------------------------------------------------------ Wine session


class WineSession:
    """A private Xvfb display with openbox, a persistent wineserver for the
    prefix and the probe, shared by all scenarios of one run."""

    def __init__(self, probe_exe, prefix, width=1280, height=1024):
        self.probe_exe = probe_exe
        self.prefix = prefix
        self.width, self.height = width, height
        self.xvfb = self.wm = self.server = self.probe = None
        self.display = None
        self.full_folder = None

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        self.xvfb, self.display = start_xvfb(self.width, self.height, die_with_parent=True)
        self.wm = start_openbox(self.env(), die_with_parent=True)
        self.full_folder = mount_full_disk()

        # A wineserver left from an earlier run of this prefix would know
        # another display.
        self.quiet(["wineserver", "-k"])
        os.makedirs(os.path.join(self.prefix, "home"), exist_ok=True)
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            self.quiet(["wineboot", "--init"], timeout=PREFIX_TIMEOUT)
            self.quiet(["wineserver", "-w"], timeout=PREFIX_TIMEOUT)
        # Kept running across scenarios: each start of the program then
        # takes a fraction of a second.
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.probe = subprocess.Popen(["wine", self.probe_exe], env=self.env(),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
        self.ask("ping", timeout=PREFIX_TIMEOUT)

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display or "",
            # NOTE: wineboot links the prefix's Desktop and Documents to
            # $HOME, and Wine's file dialogs take no path at all once the
            # Desktop link dangles, so HOME lasts as long as the prefix.
            "HOME": os.path.join(self.prefix, "home"),
            "LC_ALL": "C.UTF-8",
            "TZ": "UTC",
            "WINEPREFIX": self.prefix,
            "WINEARCH": "win32",
            "WINEDEBUG": "-all",
            # No Mono or Gecko install prompt in a fresh prefix.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra or {})
        return env

    def run(self, argv, check=True, timeout=TIMEOUT):
        result = subprocess.run(argv, env=self.env(), capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise DriverError("%s failed: %s" % (" ".join(argv), result.stderr.decode(errors="replace")))
        return result.stdout.decode("utf-8", errors="replace")

    def quiet(self, argv, timeout=TIMEOUT):
        """Run a Wine tool to its end. NOTE: the first Wine program of a
        session starts Wine's services, which inherit its standard handles
        and outlive it, so nothing may wait for those to close."""
        subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=timeout)

    def ask(self, command, argument=None, timeout=TIMEOUT):
        """One probe command; its JSON answer as a dict."""
        if self.probe is None or self.probe.poll() is not None:
            raise DriverError("the probe is not running")
        line = command if argument is None else command + "\t" + argument
        self.probe.stdin.write(line.encode() + b"\n")
        self.probe.stdin.flush()
        answer = json.loads(read_line(self.probe.stdout.fileno(), timeout, "the probe to answer " + command))
        return answer

    def stop(self):
        if self.probe and self.probe.poll() is None:
            try:
                self.probe.stdin.write(b"quit\n")
                self.probe.stdin.close()
                self.probe.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                pass
        stop_process(self.probe)
        if self.display:
            self.quiet(["wineserver", "-k"])
        stop_process(self.server)
        for proc in (self.wm, self.xvfb):
            stop_process(proc)
        unmount_full_disk(self.full_folder)
        self.full_folder = None


# ------------------------------------------------------------------ driver


class WineDriver(Driver):
    platform = "wine"
    # "clock": NOTE: the 32-bit Wine reads the time through glibc's
    # 64-bit-time entry points (__clock_gettime64), which faketime's
    # preloaded library does not replace, so GetLocalTime keeps the real time.
    # HACK: the probe's agent, which start() loads into the program before
    # any input, replaces the exe's import of GetLocalTime with the fixed
    # time in RUVO_ACCEPT_CLOCK (see win32_probe/agent.cpp).
    # "full_device" is a filled tmpfs when one can be mounted. NOTE: Wine's
    # save dialog answers "Path does not exist" for Z:\dev\full.

    @property
    def features(self):
        full = {"full_device"} if self.session.full_folder else set()
        return frozenset({"clock", "non_text_clipboard", "close_shortcut", "slow_large_texts"} | full)

    def file_the_editor_cannot_hold(self, folder):
        # Wine's control needs about 3 KB a line: 2.5 million lines are far
        # past what the 32-bit exe can give it, and the text itself is small.
        path = os.path.join(folder, "too many lines.txt")
        with open(path, "wb") as f:
            f.write(b"line\r\n" * 2500000)
        return path

    def full_device_path(self):
        return self.native_path(os.path.join(self.session.full_folder, "lost.txt"))

    def __init__(self, session, exe, scratch, folder):
        self.session = session
        self.exe = exe
        self.scratch = scratch
        self.folder = folder
        self.proc = None
        self.log_path = os.path.join(scratch, "program.log")
        self._unsettled = False

    # -------------------------------------------------------- helpers

    def ask(self, command, argument=None):
        return self.session.ask(command, argument)

    def main(self):
        return self.ask("main")

    def windows(self, kind=None):
        found = self.ask("windows").get("windows", [])
        return [w for w in found if kind is None or w.get("kind") == kind]

    def xdotool(self, *args):
        self.session.run(["xdotool"] + [str(a) for a in args])
        self._unsettled = True

    def click(self, point):
        x, y = point
        self.xdotool("mousemove", "--sync", x, y, "click", "1")

    def settle(self):
        """Wait until the program has taken the input sent so far.

        NOTE: a sent message (such as the probe's WM_GETTEXT) is handled
        before queued input, so an answer right after a key press may predate
        it. First Wine's X11 driver answers a ping of the main window once it
        has turned every X event before it into input in the program's queue;
        then the probe puts a marker key after that input and waits until
        the program takes it (see win32_probe/agent.cpp)."""
        if not self._unsettled or self.proc is None or self.proc.poll() is not None:
            return
        main = self.main()
        if main.get("found"):
            try:
                ping(self.session.display, main["xid"], TIMEOUT, "Wine to take the X input sent to the program")
            except WindowGone:
                pass  # closed, with whatever input it had
            answer = self.session.ask("input_taken", str(int(TIMEOUT * 1000)), timeout=2 * TIMEOUT)
            if not answer.get("taken"):
                raise DriverError("timed out after %.0f s waiting for the program to take the input sent to it: %s"
                                  % (TIMEOUT, answer.get("error")))
        self._unsettled = False

    # ------------------------------------------------------ lifecycle

    def start(self, clock=None):
        extra = {}
        if clock is not None:
            try:
                time.strptime(clock, "%Y-%m-%d %H:%M:%S")
            except ValueError:
                raise DriverError("the clock %r is not YYYY-MM-DD HH:MM:SS" % clock) from None
            extra["RUVO_ACCEPT_CLOCK"] = clock
        self.stop()
        log = open(self.log_path, "ab")
        self.proc = subprocess.Popen(["wine", self.exe], cwd=self.folder, env=self.session.env(extra),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()

        def ready():
            if self.proc.poll() is not None:
                raise DriverError("the program ended at start with code %d" % self.proc.returncode)
            main = self.main()
            if not (main.get("found") and main.get("visible") and main.get("editor")):
                return None
            # Also loads the agent, and with it the clock, into the program.
            menus = self.ask("menus")
            return main.get("foreground") and len(menus.get("headings", [])) == 3

        poll(ready, what="the main window with its menu bar and editor")
        self._unsettled = False

    def wait_exit(self, timeout=TIMEOUT):
        if self.proc is None:
            raise DriverError("the program was not started")
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError("the program did not end within %.0f s" % timeout) from None

    def stop(self):
        if self.proc is not None:
            stop_process(self.proc)
            self.proc = None
            poll(lambda: not self.main().get("found"), what="the program's windows to go")

    def program_output(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", errors="replace")
        except OSError:
            return ""

    # ---------------------------------------------------------- input

    def menu(self, heading, item):
        def find_heading():
            for h in self.ask("menus").get("headings", []):
                if h["text"] == heading and h["rect_ok"]:
                    return h
            return None

        bar = poll(find_heading, what="the menu heading %r" % heading)
        if not any(i["text"] == item for i in bar["items"]):
            raise DriverError("the %r menu has no item %r: %r" % (heading, item, [i["text"] for i in bar["items"]]))
        self.click(_centre(bar["rect"]))

        def find_item():
            # An item's rectangle means something only while its drop-down
            # is shown.
            shown = [w["rect"] for w in self.windows("menu")]
            for h in self.ask("menus").get("headings", []):
                for i in h["items"] if h["text"] == heading else []:
                    if i["text"] == item and i["rect_ok"]:
                        centre = _centre(i["rect"])
                        if any(_inside(centre, r) for r in shown):
                            return centre
            return None

        self.click(poll(find_item, what="the %r drop-down to show %r" % (heading, item)))
        poll(lambda: not self.windows("menu"), what="the %r drop-down to close" % heading)

    def keys(self, combo):
        self.xdotool("key", "--clearmodifiers", combo)

    def type_text(self, text):
        # Runs of keyboard characters go as X key presses; the others as
        # Unicode key strokes, after the X input before them has arrived.
        run = ""
        for ch in text + "\0":
            if ch == "\0" or not (ch in "\n\t" or " " <= ch <= "~"):
                if run:
                    self.xdotool("type", "--delay", "15", run)
                    run = ""
                if ch != "\0":
                    self.settle()
                    self.ask("unicode", _hex_utf16(ch))
                    self._unsettled = True
            else:
                run += ch

    def click_editor(self):
        main = self.main()
        if not main.get("editor"):
            raise DriverError("the main window has no editor")
        left, top, right, bottom = main["editor_rect"]
        # Low and right in the text area, clear of the scroll bars: the
        # caret lands at the end of the text.
        self.click((max(left + 5, right - 60), max(top + 5, bottom - 60)))
        poll(lambda: self.main().get("focus_in_editor"), what="the editor to take the focus")

    def click_into_window(self):
        # Low and left in the editor: a box stands over the window's centre.
        left, top, right, bottom = self.main()["editor_rect"]
        self.click((left + 20, bottom - 20))

    def close_request(self):
        main = self.main()
        if not main.get("found"):
            raise DriverError("no main window to close")
        if not main.get("enabled"):
            # NOTE: Wine's X11 driver drops WM_DELETE_WINDOW for a disabled
            # window, as the main window is while a dialog is up (and Windows
            # ignores its title-bar close then).
            # HACK: post WM_CLOSE, the close request that another program
            # sends (taskkill without /f).
            if not self.ask("post_close").get("posted"):
                raise DriverError("the close command could not be posted")
            return
        self.session.run(["wmctrl", "-i", "-c", "0x%x" % main["xid"]])

    # ------------------------------------------------------ what is shown

    def editor_text(self):
        self.settle()
        answer = self.ask("text")
        if "text" not in answer:
            raise DriverError("cannot read the editor's text: %s" % answer.get("error"))
        return answer["text"]

    def caption(self):
        self.settle()
        return self.main().get("caption")

    def status_text(self):
        self.settle()
        return self.main().get("status")

    def editor_has_focus(self):
        self.settle()
        return bool(self.main().get("focus_in_editor"))

    def answers_while_text_goes_in(self, length):
        # NOTE: Wine's X11 driver answers a ping whenever the program takes
        # its messages, and the probe's question about the editor's length
        # is answered then too: an answer that still gives another length
        # came while the text was going in.
        # A text of megabytes takes long on a loaded machine.
        limit = 3 * TIMEOUT
        end = time.monotonic() + limit
        answered = 0
        while time.monotonic() < end:
            main = self.main()
            if not main.get("found"):
                raise DriverError("the main window went while a text went in")
            if self._message_window():
                raise DriverError("a message box came up instead of the text")
            ping(self.session.display, main["xid"], TIMEOUT,
                 "the main window to answer the window manager while a text goes in")
            shown = self.ask("text_length").get("length")
            if shown == length:
                return answered
            if shown is not None:
                answered += 1
        raise DriverError("timed out after %.0f s waiting for the editor to hold %d code units" % (limit, length))

    def _message_window(self):
        boxes = self.windows("message")
        return boxes[0] if boxes else None

    def message(self, timeout=TIMEOUT):
        box = poll(self._message_window, timeout=timeout, what="a message box")
        return box["title"], box["text"]

    def dismiss_message(self):
        box = poll(self._message_window, what="a message box")
        buttons = [b for b in box["buttons"] if b["id"] == 1]
        if len(box["buttons"]) != 1 or not buttons:
            raise DriverError("the message box should have one OK button: %r" % box["buttons"])
        self.click(_centre(buttons[0]["rect"]))
        poll(lambda: all(w["hwnd"] != box["hwnd"] for w in self.windows()), what="the message box to close")

    def no_message(self):
        self.settle()
        return self._message_window() is None

    # -------------------------------------------------------- file dialogs

    def _file_dialog(self, title=None):
        for w in self.windows("file"):
            if title is None or w["title"] == title:
                return w
        return None

    def file_dialog(self, title, timeout=TIMEOUT):
        def shown():
            dialog = self._file_dialog(title)
            return dialog if dialog and dialog["foreground"] and dialog["name_focused"] else None

        try:
            return poll(shown, timeout=timeout, what="the file dialog %r" % title)
        except DriverError:
            others = [(w["class"], w["title"]) for w in self.windows()]
            raise DriverError("no file dialog %r with the focus in its name box; windows: %r"
                              % (title, others)) from None

    def choose_path(self, path):
        dialog = poll(self._file_dialog, what="a file dialog")
        # Whatever the name box proposes is selected and typed over.
        self.keys("End")
        self.keys("shift+Home")
        self.type_text(path)
        poll(lambda: (self._file_dialog() or {}).get("name") == path, what="the name box to hold %r" % path)
        # The dialog's OK button ("Open" or "Save"), clicked.
        buttons = [b for b in (self._file_dialog() or {}).get("buttons", []) if b["id"] == 1]
        if not buttons:
            raise DriverError("the file dialog has no OK button")
        self.click(_centre(buttons[0]["rect"]))
        try:
            poll(lambda: all(w["hwnd"] != dialog["hwnd"] for w in self.windows()), what="the file dialog to close")
        except DriverError:
            shown = [(w["class"], w["title"], w.get("text"), w.get("name")) for w in self.windows()]
            raise DriverError("the file dialog stayed after choosing %r; windows: %r" % (path, shown)) from None

    def cancel_dialog(self):
        dialog = poll(self._file_dialog, what="a file dialog")
        self.keys("Escape")
        poll(lambda: all(w["hwnd"] != dialog["hwnd"] for w in self.windows()), what="the file dialog to close")

    def native_path(self, path):
        # Wine's drive Z: is the root of the Unix file system.
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    # ------------------------------------------------------------ clipboard

    def set_clipboard(self, text):
        if not self.ask("clip_set", _hex_utf16(text)).get("ok"):
            raise DriverError("cannot put text on the clipboard")

    def set_clipboard_non_text(self):
        if not self.ask("clip_picture").get("ok"):
            raise DriverError("cannot put a picture on the clipboard")

    def clipboard(self):
        self.settle()
        answer = self.ask("clip_get")
        if "error" in answer:
            raise DriverError(answer["error"])
        return answer["text"]
