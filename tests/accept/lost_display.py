#!/usr/bin/env python3
"""The display goes away under a running program: it says so and ends with
an exit code of its own, not a signal.

    lost_display.py --exe build/linux/app/ruvo
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from driver import TIMEOUT, poll, stop_process  # noqa: E402
from x_session import start_openbox, start_xvfb  # noqa: E402

CAPTION = "Ruvo - a simple notepad"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the built ruvo binary")
    args = parser.parse_args()

    home = tempfile.mkdtemp(prefix="ruvo-lost-")
    xvfb, display = start_xvfb(1024, 768)
    wm = program = None
    try:
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        wm = start_openbox(env)
        program = subprocess.Popen([args.exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def shown():
            if program.poll() is not None:
                raise AssertionError("the program ended at start with exit code %s" % program.returncode)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", CAPTION],
                                   env=env, capture_output=True, text=True, timeout=TIMEOUT)
            return found.stdout.split()

        poll(shown, timeout=2 * TIMEOUT, what="the main window to be shown")
        xvfb.kill()
        xvfb.wait()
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
        for proc in (program, wm, xvfb):
            stop_process(proc)
        if program and program.stderr:
            program.stderr.close()


if __name__ == "__main__":
    main()
