"""What both scenario runners share: one unittest case per scenario, each in
a fresh folder with a fresh driver, over a session kept for the whole run."""

import os
import shutil
import sys
import tempfile
import unittest

import scenarios


class ScenarioCase(unittest.TestCase):
    """Subclasses say how to make their platform's session and driver."""

    session = None

    @classmethod
    def make_session(cls):
        raise NotImplementedError

    def make_driver(self, scratch):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.session = cls.make_session()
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
        self.driver = self.make_driver(scratch)

    def tearDown(self):
        self.driver.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def _scenario_test(function):
    def test(self):
        try:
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


def run(parser, case):
    """Adds --only to the parser, hands the parsed arguments to
    case.configure, makes one test of `case` per scenario and runs them."""
    parser.add_argument("--only", help="run only this scenario (name without scenario_)")
    args, rest = parser.parse_known_args()
    case.configure(args)
    for function in scenario_functions():
        name = function.__name__[len("scenario_"):]
        if args.only is None or args.only == name:
            setattr(case, "test_" + name, _scenario_test(function))
    if args.only and not any(n.startswith("test_") for n in vars(case)):
        parser.error("no scenario named %r" % args.only)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
