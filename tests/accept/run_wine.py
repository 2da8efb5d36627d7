#!/usr/bin/env python3
"""Runs the user-level scenarios against the Windows exe under Wine.

    run_wine.py --exe build/windows/app/ruvo.exe
                --probe build/windows/tests/accept/win32_probe/ruvo_accept_probe.exe
                --prefix build/windows/tests/accept/wine-prefix
                [--only NAME] [unittest options]

Each run starts its own Xvfb (on a free display), openbox and a persistent
wineserver for the prefix (a 32-bit one, made on first use), so nothing is
needed from the calling shell; one test per scenario.
"""

import argparse
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
# The display helpers that the scenarios share with the build, bench and scripts.
sys.path[:0] = [here, os.path.join(here, "..", "..", "scripts", "display")]

import runner  # noqa: E402
from wine_driver import WineDriver, WineSession  # noqa: E402


class Scenarios(runner.ScenarioCase):
    exe = None
    probe = None
    prefix = None

    @classmethod
    def configure(cls, args):
        cls.exe = os.path.abspath(args.exe)
        cls.probe = os.path.abspath(args.probe)
        cls.prefix = os.path.abspath(args.prefix)

    @classmethod
    def make_session(cls):
        return WineSession(cls.probe, cls.prefix)

    def make_driver(self, scratch):
        return WineDriver(self.session, self.exe, scratch, self.folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the built ruvo.exe")
    parser.add_argument("--probe", required=True, help="the built ruvo_accept_probe.exe")
    parser.add_argument("--prefix", required=True, help="the Wine prefix to use (made when missing)")
    runner.run(parser, Scenarios)


if __name__ == "__main__":
    main()
