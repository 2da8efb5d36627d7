#!/usr/bin/env python3
"""Runs the user-level scenarios against the Linux binary.

    run_linux.py --exe build/linux/app/ruvo [--wayland] [--only NAME] [unittest options]

Each run starts its own Xvfb (on a free display), openbox and D-Bus session,
so nothing is needed from the calling shell; one test per scenario. With
--wayland the program runs on weston instead (nested in that Xvfb), as a
Wayland client with no X display of its own.
"""

import argparse
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
# The display helpers that the scenarios share with the build, bench and scripts.
sys.path[:0] = [here, os.path.join(here, "..", "..", "scripts", "display")]

import runner  # noqa: E402
from linux_driver import LinuxDriver  # noqa: E402
from wayland_driver import WaylandDriver  # noqa: E402
from wayland_session import WaylandSession  # noqa: E402
from x_session import XSession  # noqa: E402


class Scenarios(runner.ScenarioCase):
    exe = None
    mute_owner = None
    wayland = False

    @classmethod
    def configure(cls, args):
        cls.exe = os.path.abspath(args.exe)
        cls.mute_owner = os.path.abspath(args.mute_owner) if args.mute_owner else None
        cls.wayland = args.wayland

    @classmethod
    def make_session(cls):
        return WaylandSession() if cls.wayland else XSession()

    def make_driver(self, scratch):
        kind = WaylandDriver if self.wayland else LinuxDriver
        return kind(self.session, self.exe, scratch, self.folder, mute_owner=self.mute_owner)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the built ruvo binary")
    parser.add_argument("--mute-owner", help="the built mute_clipboard_owner (X client), for the "
                        "scenarios that need a clipboard owner that never answers")
    parser.add_argument("--wayland", action="store_true", help="run the program on weston, with no X display")
    runner.run(parser, Scenarios)


if __name__ == "__main__":
    main()
