"""The bench's private X display: Xvfb with openbox and a session bus, started
as the acceptance tests start theirs, and a decoy window to give the focus to."""

import os
import subprocess
import sys
import tempfile
import time

from measures import Capped, Failed

# The X helpers the acceptance tests start their displays with too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "display"))
import waiting  # noqa: E402
import x_display  # noqa: E402


class Display:
    """A private Xvfb with openbox, a session bus and a window to give the
    focus to when the editor must not have it."""

    def __init__(self, work, xprobe):
        self.work, self.xprobe = work, xprobe
        self.procs = []
        self.xvfb = None
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        self.xvfb, self.name = x_display.start_xvfb(1280, 1024)
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.work)
        bus, self.bus_address = x_display.start_session_bus(self.env())
        self.procs.append(bus)
        self.procs.append(x_display.start_openbox(self.env()))
        # The decoy that takes the focus away from the editor.
        probe = self.start_map_probe(10)
        self.procs.append(subprocess.Popen(["xmessage", "-geometry", "300x80+960+900", "focus elsewhere"],
                                           env=self.env(), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        self.decoy = self.finish_map_probe(probe)[1]

    def env(self, home=None, extra=None):
        env = dict(os.environ)
        env.update({"DISPLAY": self.name, "HOME": home or self.home, "LC_ALL": "C.UTF-8",
                    "XDG_RUNTIME_DIR": home or self.home, "NO_AT_BRIDGE": "1"})
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                    "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            env.pop(key, None)
        if getattr(self, "bus_address", None):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra or {})
        return env

    def x(self, argv, check=True):
        r = subprocess.run(argv, env=self.env(), capture_output=True, timeout=60)
        if check and r.returncode:
            raise Failed("%s: %s" % (" ".join(argv), r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def start_map_probe(self, timeout):
        p = subprocess.Popen([self.xprobe, "map", str(timeout)], env=self.env(), stdout=subprocess.PIPE,
                             text=True)
        if p.stdout.readline().strip() != "ready":
            raise Failed("xprobe did not start")
        return p

    @staticmethod
    def finish_map_probe(p):
        line = p.stdout.readline().split()
        p.wait()
        if len(line) != 3:
            raise Capped()
        return float(line[0]), int(line[1]), int(line[2])

    def title(self, window):
        return self.x(["xprop", "-id", str(window), "_NET_WM_NAME", "WM_NAME"], check=False)

    def inked(self, window, x, y, w, h):
        out = self.x([self.xprobe, "inked", str(window), str(x), str(y), str(w), str(h)],
                     check=False)
        return out.strip() not in ("", "0", "-1")

    def first_word(self, window, x, y, w, h):
        """The box (x, y, width, height) of the first word of dark ink in
        that rectangle of the window, or None."""
        out = self.x([self.xprobe, "word", str(window), str(x), str(y), str(w), str(h)], check=False)
        fields = out.split()
        return tuple(int(f) for f in fields) if len(fields) == 4 else None

    def viewable(self, window):
        return "IsViewable" in self.x(["xwininfo", "-id", str(window)], check=False)

    def origin(self, window):
        out = self.x(["xwininfo", "-id", str(window)])
        vals = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    vals[key] = int(line.split(":")[1])
        return (vals["Absolute upper-left X"], vals["Absolute upper-left Y"], vals["Width"], vals["Height"])

    def activate(self, window):
        self.x(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        time.sleep(0.2)

    def click(self, x, y):
        self.x(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.x(["xdotool", "click", "1"])

    def key(self, *keys):
        self.x(["xdotool", "key", "--clearmodifiers"] + list(keys))

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "8", "--", text])

    def stop(self):
        for p in reversed(self.procs + [self.xvfb]):
            waiting.stop_process(p)
