"""The Wayland session that the Linux scenarios also run in: weston as the
compositor, with no X display for the program.

weston runs nested in a private Xvfb through its x11 backend: its screen is
one X window there, and the X server's pointer and keyboard are its seat.
That gives the driver real input (XTEST, through xdotool, into weston's
window, which weston hands to the focused Wayland client as a real seat's
events) and the pixels on the screen (weston draws into its window), while
the program itself sees only WAYLAND_DISPLAY: no DISPLAY, no Xwayland.

A private D-Bus session carries the accessibility bus, as in the X session.
"""

import json
import os
import shutil
import subprocess
import tempfile

from driver import mount_full_disk, unmount_full_disk
from waiting import TIMEOUT, DriverError, poll, stop_process
from weston import ProtocolLog, scene, start_weston
from x_display import start_session_bus, start_xvfb

# The X screen is larger than weston's window by this much at the right and
# the bottom: the pointer can leave weston's screen there.
MARGIN = 16

# NOTE: weston fades a closed window out (close-animation=fade), and until
# the fade has ended it keeps the window's surface, and hands the keyboard to
# no other window: a key typed in that second after a box closes goes nowhere,
# in every program. Closed windows go at once here, as on most desktops.
# NOTE: weston repeats a held key on the client's side, from a timer in the
# program; on a busy machine a key's press and release can come further
# apart than the repeat delay, and the key is typed twice. Nobody holds a key
# here, so nothing repeats.
_CONFIG = """\
[core]
idle-time=0

[shell]
panel-position=none
# Light, so that a place misread as the program's has no dark pixel.
background-color=0xffd0d8e0
startup-animation=none
close-animation=none

[keyboard]
repeat-rate=0

[input-method]
path=
"""


class WaylandSession:
    """Xvfb with weston in it, a private runtime folder for weston's socket,
    and a private D-Bus session with the accessibility bus."""

    wayland = True

    def __init__(self, width=1280, height=1024):
        self.width, self.height = width, height
        self.xvfb = self.weston = self.bus = self.protocol = None
        self.display = self.bus_address = None
        self.full_folder = None
        self.home = tempfile.mkdtemp(prefix="ruvo-wl-")
        self.runtime = os.path.join(self.home, "runtime")
        self.weston_window = None
        # Unused by weston, which has no window manager's pings to answer.
        self.wm = None

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        os.mkdir(self.runtime, 0o700)
        self.xvfb, self.display = start_xvfb(self.width + MARGIN, self.height + MARGIN, die_with_parent=True)
        config = os.path.join(self.home, "weston.ini")
        with open(config, "w") as f:
            f.write(_CONFIG)
        self.weston_log = os.path.join(self.home, "weston.log")
        self.weston = start_weston(self.weston_env(), config, self.weston_log, self.width, self.height)
        self.weston_window = poll(self._find_weston_window, what="weston's window on the X display")
        # The keys go to weston's window wherever the pointer is.
        self.run_x(["xdotool", "windowfocus", "--sync", str(self.weston_window)])
        self.protocol = ProtocolLog(self.weston_env(), os.path.join(self.home, "protocol.log"))
        self.bus, self.bus_address = start_session_bus(self.env())
        # Starting the accessibility bus here keeps its launch out of the
        # first program's start-up.
        self.a11y_address()
        self.full_folder = mount_full_disk()

    def _find_weston_window(self):
        out = self.run_x(["xdotool", "search", "--onlyvisible", "--class", "^Weston Compositor$"], check=False)
        windows = out.split()
        return int(windows[0]) if windows else None

    def weston_env(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": "wayland-ruvo",
                    "HOME": self.home})
        env.pop("XAUTHORITY", None)
        return env

    def env(self, extra=None):
        """The environment of the program and of the Wayland tools: the
        desktop's as a Wayland session has it, without DISPLAY."""
        env = dict(os.environ)
        env.update({"HOME": self.home, "LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": self.runtime,
                    "WAYLAND_DISPLAY": "wayland-ruvo", "XDG_SESSION_TYPE": "wayland"})
        for name in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra or {})
        return env

    def _run(self, argv, env, check, input, binary):
        result = subprocess.run(argv, env=env, input=input, capture_output=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise DriverError("%s failed: %s" % (" ".join(argv), result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode("utf-8", errors="replace")

    def run(self, argv, check=True, input=None, binary=False):
        """A tool run as a Wayland client of the session (wl-copy, busctl)."""
        return self._run(argv, self.env(), check, input, binary)

    def run_x(self, argv, check=True):
        """A tool run on the X display that weston is nested in (xdotool)."""
        return self._run(argv, self.weston_env(), check, None, False)

    def scene(self):
        return scene(self.weston_env())

    def a11y_address(self):
        out = self.run(["busctl", "--address=" + self.bus_address, "--json=short", "call",
                        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"])
        return json.loads(out)["data"][0]

    def stop(self):
        if self.protocol:
            self.protocol.stop()
        # The accessibility bus launcher ends with the session bus.
        for proc in (self.bus, self.weston, self.xvfb):
            stop_process(proc)
        if self.bus and self.bus.stdout:
            self.bus.stdout.close()
        unmount_full_disk(self.full_folder)
        self.full_folder = None
        shutil.rmtree(self.home, ignore_errors=True)
