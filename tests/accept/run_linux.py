#!/usr/bin/env python3
"""Runs the user-level scenarios against the Linux binary.

    run_linux.py --exe build/linux/app/ruvo [--only NAME] [unittest options]

Each run starts its own Xvfb (on a free display), openbox and D-Bus session,
so nothing is needed from the calling shell; one test per scenario.
"""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenarios  # noqa: E402
from linux_driver import LinuxDriver, XSession  # noqa: E402


class Scenarios(unittest.TestCase):
    exe = None
    session = None

    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ruvo-accept-")
        self.folder = os.path.join(self.root, "scenario")
        scratch = os.path.join(self.root, "driver")
        os.mkdir(self.folder)
        os.mkdir(scratch)
        self.driver = LinuxDriver(self.session, self.exe, scratch, self.folder)

    def tearDown(self):
        self.driver.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def _never_mapped(error):
    return "waiting for the main window to be shown" in str(error) and "'not viewable'" in str(error)


def _scenario_test(function):
    def test(self):
        try:
            try:
                function(self.driver, self.folder)
            except Exception as error:
                if not _never_mapped(error):
                    raise
                # HACK: on a heavily loaded machine openbox now and then takes
                # a new window's map request and never maps it (the window
                # stays unmapped at the root, unparented). Run the scenario
                # once more on a fresh display rather than fail on the window
                # manager's behalf.
                print("NOTE: the window manager left the main window unmapped; "
                      "retrying on a fresh display", file=sys.stderr)
                self.tearDown()
                type(self).session.stop()
                type(self).session = XSession()
                type(self).session.start()
                self.setUp()
                function(self.driver, self.folder)
        except unittest.SkipTest:
            raise
        except Exception as error:
            output = self.driver.program_output().strip()
            if output:
                raise AssertionError("%s\n--- program output:\n%s" % (error, output)) from error
            raise

    test.__doc__ = function.__name__[len("scenario_"):].replace("_", " ")
    return test


def scenario_functions():
    """The scenarios in the order they are written."""
    found = [f for name, f in vars(scenarios).items() if name.startswith("scenario_") and callable(f)]
    return sorted(found, key=lambda f: f.__code__.co_firstlineno)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the built ruvo binary")
    parser.add_argument("--only", help="run only this scenario (name without scenario_)")
    args, rest = parser.parse_known_args()
    Scenarios.exe = os.path.abspath(args.exe)
    for function in scenario_functions():
        name = function.__name__[len("scenario_"):]
        if args.only is None or args.only == name:
            setattr(Scenarios, "test_" + name, _scenario_test(function))
    if args.only and not any(n.startswith("test_") for n in vars(Scenarios)):
        parser.error("no scenario named %r" % args.only)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
