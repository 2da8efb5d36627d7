#!/usr/bin/env python3
"""The display goes away under a running program: it says so and ends with
an exit code of its own, not a signal.

    lost_display.py --exe build/linux/app/ruvo [--wayland]

The X server ends under it, or with --wayland the compositor (weston).
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
# The display helpers that the scenarios share with the build, bench and scripts.
sys.path[:0] = [here, os.path.join(here, "..", "..", "scripts", "display")]

from waiting import TIMEOUT, poll, stop_process  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402
from x_display import start_openbox, start_xvfb  # noqa: E402

CAPTION = "Ruvo - a simple notepad"


class XDisplay:
    """Xvfb with openbox; the program sees DISPLAY."""

    def __init__(self, home):
        self.xvfb, display = start_xvfb(1024, 768)
        self.env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = None
        try:
            self.wm = start_openbox(self.env)
        except BaseException:
            self.stop()
            raise

    def shows(self, program):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", CAPTION],
                               env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        return found.stdout.split()

    def end(self):
        self.xvfb.kill()
        self.xvfb.wait()

    def stop(self):
        for proc in (self.wm, self.xvfb):
            stop_process(proc)


class WaylandDisplay:
    """weston; the program sees WAYLAND_DISPLAY alone."""

    def __init__(self, home):
        self.session = WaylandSession()
        self.session.start()
        self.env = self.session.env({"HOME": home})

    def shows(self, program):
        return any(v.pid == program.pid and v.title == CAPTION for v in self.session.scene())

    def end(self):
        self.session.weston.kill()
        self.session.weston.wait()

    def stop(self):
        self.session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the built ruvo binary")
    parser.add_argument("--wayland", action="store_true", help="end the Wayland compositor, not the X server")
    args = parser.parse_args()

    home = tempfile.mkdtemp(prefix="ruvo-lost-")
    shown_on = (WaylandDisplay if args.wayland else XDisplay)(home)
    program = None
    try:
        program = subprocess.Popen([args.exe], env=shown_on.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def shown():
            if program.poll() is not None:
                raise AssertionError("the program ended at start with exit code %s" % program.returncode)
            return shown_on.shows(program)

        poll(shown, timeout=2 * TIMEOUT, what="the main window to be shown")
        shown_on.end()
        try:
            status = program.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program still runs %.0f s after its display went away" % TIMEOUT) from None
        said = program.stderr.read().decode(errors="replace").strip()
        if status < 0:
            raise AssertionError("the program ended by %s; it said: %s" % (signal.Signals(-status).name, said))
        if status == 0:
            raise AssertionError("the program ended with exit code 0 as if all were well")
        if "connection" not in said.lower() and "display" not in said.lower():
            raise AssertionError("the program did not say that the display went away; it said: %r" % said)
        print("exit code %d: %s" % (status, said.splitlines()[-1]))
    finally:
        stop_process(program)
        if program and program.stderr:
            program.stderr.close()
        shown_on.stop()


if __name__ == "__main__":
    main()
