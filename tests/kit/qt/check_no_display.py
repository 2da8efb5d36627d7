#!/usr/bin/env python3
"""Starts the Linux binary where it has no display to show its window on.

    check_no_display.py build/linux/app/ruvo

It must say so in one line on the standard error and end with exit code 1,
not abort with a core dump: with no display named at all, and with a display
named that nobody serves.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

# Far past what the slowest machine needs to start and give up: only a
# program that hangs runs into it.
DEADLINE_SECONDS = 120


def unserved_display():
    """A display number with neither a socket nor a lock file of an X server."""
    number = 9000
    while (os.path.exists("/tmp/.X11-unix/X%d" % number)
           or os.path.exists("/tmp/.X%d-lock" % number)):
        number += 1
    return ":%d" % number


def dump_cores():
    """Runs in the child: a crash leaves a core file in its folder."""
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


class WithoutADisplay(unittest.TestCase):
    exe = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ruvo-no-display-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def start(self, **variables):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                               "XDG_SESSION_TYPE")}
        env.update(HOME=self.folder, XDG_RUNTIME_DIR=self.folder, **variables)
        return subprocess.run([self.exe], env=env, cwd=self.folder, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=DEADLINE_SECONDS,
                              preexec_fn=dump_cores)

    def test_says_what_is_missing_and_ends_with_code_one(self):
        display = unserved_display()
        cases = [
            ("no display named at all", {},
             "ruvo: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)"),
            ("the X platform asked for by name", {"QT_QPA_PLATFORM": "xcb"},
             "ruvo: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)"),
            ("a display that nobody serves", {"DISPLAY": display},
             'ruvo: can\'t open the display "%s" that DISPLAY names' % display),
        ]
        for scenario, variables, message in cases:
            with self.subTest(scenario):
                result = self.start(**variables)
                self.assertEqual(result.returncode, 1, "exit status; stderr:\n" + result.stderr)
                self.assertEqual(result.stderr, message + "\n")
                self.assertEqual(result.stdout, "")
                self.assertEqual(os.listdir(self.folder), [], "files left behind (a core?)")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    WithoutADisplay.exe = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
