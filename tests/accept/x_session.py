"""The X session that the Linux scenarios run in: a private display with
openbox, a session bus that carries the accessibility bus, and a full disk
to save to."""

import json
import os
import shutil
import subprocess
import tempfile

from driver import mount_full_disk, unmount_full_disk
from waiting import TIMEOUT, DriverError, stop_process
from x_display import start_openbox, start_session_bus, start_xvfb


class XSession:
    """A private Xvfb display with openbox as window manager and a private
    D-Bus session that carries the accessibility bus."""

    def __init__(self, width=1280, height=1024):
        self.width, self.height = width, height
        self.xvfb = self.wm = self.bus = None
        self.display = self.bus_address = None
        self.full_folder = None
        self.home = tempfile.mkdtemp(prefix="ruvo-x-")

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        self.xvfb, self.display = start_xvfb(self.width, self.height, die_with_parent=True)
        self.bus, self.bus_address = start_session_bus(self.env())
        self.wm = start_openbox(self.env(), die_with_parent=True)
        # Starting the accessibility bus here keeps its launch out of the
        # first program's start-up.
        self.a11y_address()
        self.full_folder = mount_full_disk()

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display or "", "HOME": self.home, "LC_ALL": "C.UTF-8",
                    "XDG_RUNTIME_DIR": self.home})
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra or {})
        return env

    def run(self, argv, check=True, input=None, binary=False):
        result = subprocess.run(argv, env=self.env(), input=input, capture_output=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise DriverError("%s failed: %s" % (" ".join(argv), result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode("utf-8", errors="replace")

    def a11y_address(self):
        out = self.run(["busctl", "--address=" + self.bus_address, "--json=short", "call",
                        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"])
        return json.loads(out)["data"][0]

    def stop(self):
        # The accessibility bus launcher ends with the session bus.
        for proc in (self.wm, self.bus, self.xvfb):
            stop_process(proc)
        if self.bus and self.bus.stdout:
            self.bus.stdout.close()
        unmount_full_disk(self.full_folder)
        self.full_folder = None
        shutil.rmtree(self.home, ignore_errors=True)
