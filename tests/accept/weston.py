"""weston, the compositor that the Wayland scenarios run on, and what it
tells through its debug protocol (weston --debug, read with weston-debug):

- the scene graph: every view on the screen, top to bottom, with its
  client's process id, its role, its title and where it is. A Wayland client
  never learns where the compositor put its windows, nor can anyone else
  ask it; this is where the driver finds them.
- the protocol log: every request and event between weston and its
  clients, as weston handles them. The driver's settle barrier reads the
  pings that weston sends and the programs' answers to them.
"""

import os
import re
import subprocess
import time

from waiting import TIMEOUT, DriverError, poll, stop_process
from x_display import end_with_parent

_VIEW = re.compile(r"^\tView \d+ \(role (?P<role>[^,]*), PID (?P<pid>-?\d+), surface ID (?P<surface>\d+), "
                   r"(?P<label>.*), 0x[0-9a-f]+\):$")
_POSITION = re.compile(r"^\t\tposition: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)$")
_TITLE = re.compile(r"^top-level window '(?P<title>.*)'(?: of (?P<app>.*))?$")


class View:
    """One surface on the screen as weston shows it."""

    def __init__(self, role, pid, surface, label):
        self.role, self.pid, self.surface, self.label = role, pid, surface, label
        match = _TITLE.match(label)
        self.title = match.group("title") if match else None
        self.x = self.y = self.width = self.height = 0

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def __repr__(self):
        return "<%s %r of %d at %d,%d %dx%d>" % (self.role, self.title, self.pid, self.x, self.y,
                                                 self.width, self.height)


def start_weston(env, config, log, width, height):
    """weston on the X display that env names, drawing into one X window of
    width x height, its Wayland socket WAYLAND_DISPLAY in XDG_RUNTIME_DIR
    (both from env); returns the process once its shell shows the desktop."""
    argv = ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=%d" % width,
            "--height=%d" % height, "--output-count=1", "--socket=" + env["WAYLAND_DISPLAY"],
            "--config=" + config, "--idle-time=0", "--debug", "--log=" + log]
    weston = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)

    def ready():
        if weston.poll() is not None:
            raise DriverError("weston ended at start with exit code %s: %s" % (weston.returncode, _tail(log)))
        if not os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], env["WAYLAND_DISPLAY"])):
            return False
        # The shell's own client draws the background once it runs.
        return any(v.label.startswith("background") for v in scene(env))

    try:
        poll(ready, timeout=2 * TIMEOUT, what="weston to show its desktop")
    except BaseException:
        stop_process(weston)
        raise
    return weston


def _tail(path, size=2000):
    try:
        with open(path, "rb") as f:
            f.seek(max(0, os.path.getsize(path) - size))
            return f.read().decode(errors="replace")
    except OSError:
        return "(no log)"


def scene(env):
    """The views on weston's screen, the top-most first (the pointer's own
    picture left out)."""
    result = subprocess.run(["weston-debug", "scene-graph"], env=env, capture_output=True, timeout=TIMEOUT)
    if result.returncode != 0:
        return []
    views, view = [], None
    for line in result.stdout.decode(errors="replace").splitlines():
        match = _VIEW.match(line)
        if match:
            view = View(match.group("role"), int(match.group("pid")), int(match.group("surface")),
                        match.group("label"))
            if view.role != "wl_pointer-cursor":
                views.append(view)
            continue
        match = _POSITION.match(line)
        if match and view is not None:
            x1, y1, x2, y2 = (int(n) for n in match.groups())
            view.x, view.y, view.width, view.height = x1, y1, x2 - x1, y2 - y1
            view = None
    return views


_MESSAGE = re.compile(r"\]\[proto\] client (?P<client>0x[0-9a-f]+) (?P<dir>rq|ev) "
                      r"(?P<object>[a-z_0-9]+)@\d+\.(?P<name>[a-z_0-9]+)\((?P<args>.*)\)$")


class ProtocolLog:
    """weston's log of the Wayland protocol, kept in a file while the
    session lasts: the messages the driver looks for, in weston's order."""

    # Pointer focus (weston pings a client whose surface the pointer enters),
    # pings and their answers, clipboard offers, a window's asking to be
    # moved with the pointer.
    _KEPT = {("wl_pointer", "enter"), ("xdg_wm_base", "ping"), ("xdg_wm_base", "pong"),
             ("wl_data_device", "set_selection"), ("wl_data_source", "send"), ("xdg_toplevel", "move")}

    def __init__(self, env, path):
        self.path = path
        self.messages = []  # (client, direction, object, name, args)
        self._offset = 0
        self._partial = b""
        self._reader = subprocess.Popen(["weston-debug", "-o", path, "proto"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def started():
            if self._reader.poll() is not None:
                raise DriverError("weston-debug ended with exit code %s" % self._reader.returncode)
            # Another client's requests show once the stream runs.
            scene(env)
            return os.path.exists(path) and os.path.getsize(path) > 0

        poll(started, what="weston's protocol log to start")

    def read(self):
        """Takes in what weston has written since; returns how many messages
        are known."""
        with open(self.path, "rb") as f:
            f.seek(self._offset)
            data = f.read()
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        for raw in lines:
            match = _MESSAGE.search(raw.decode(errors="replace"))
            if match and (match.group("object"), match.group("name")) in self._KEPT:
                self.messages.append((match.group("client"), match.group("dir"), match.group("object"),
                                      match.group("name"), match.group("args")))
        return len(self.messages)

    def wait(self, start, condition, what, timeout=TIMEOUT):
        """The index of the first message from start on for which
        condition(message) holds."""
        end = time.monotonic() + timeout
        index = start
        while True:
            self.read()
            while index < len(self.messages):
                if condition(self.messages[index]):
                    return index
                index += 1
            if time.monotonic() > end:
                raise DriverError("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(0.01)

    def stop(self):
        stop_process(self._reader)
