#!/usr/bin/env python3
"""Makes the Debian package from a Linux build and checks it as a user's
system would see it.

    check_deb.py --build build/linux --version 4.4.1

cpack makes the package in a folder of the test's own; then its name and
control fields, its files, the desktop entry and metainfo inside it
(desktop-file-validate, appstreamcli), lintian's verdict, and the packaged
binary starting on a private Xvfb display.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accept"))

from driver import poll, stop_process  # noqa: E402
from x_session import start_openbox, start_xvfb  # noqa: E402

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
CAPTION = "Ruvo - a simple notepad"


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kwargs).stdout


class DebianPackage(unittest.TestCase):
    build = version = None

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="ruvo-deb-")
        out = os.path.join(cls.root, "out")
        run(["cpack", "-G", "DEB", "--config", os.path.join(cls.build, "CPackConfig.cmake"),
             "-B", out])
        architecture = run(["dpkg", "--print-architecture"]).strip()
        cls.deb = os.path.join(out, "ruvo_%s_%s.deb" % (cls.version, architecture))
        cls.tree = os.path.join(cls.root, "tree")
        if os.path.exists(cls.deb):
            run(["dpkg-deb", "-x", cls.deb, cls.tree])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        if not os.path.exists(self.deb):
            self.fail("cpack made no %s; it made %r" % (os.path.basename(self.deb),
                                                        os.listdir(os.path.dirname(self.deb))))

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).strip()

    def test_control_fields_name_the_release_and_computed_dependencies(self):
        self.assertEqual(self.field("Package"), "ruvo")
        self.assertEqual(self.field("Version"), self.version)
        # dpkg-shlibdeps found the libraries the binary links, with versions.
        depends = self.field("Depends")
        for library in ("libc6 (>=", "libqt6core6 (>=", "libqt6gui6 (>=", "libqt6widgets6 (>=",
                        "libqt6core5compat6 (>="):
            self.assertIn(library, depends)
        self.assertIn("qt6-translations-l10n", self.field("Recommends"))
        self.assertIn("fonts-comic-neue", self.field("Recommends"))

    def test_files_are_the_program_its_desktop_metadata_and_icons(self):
        listing = run(["dpkg-deb", "-c", self.deb])
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines()
                 if line.startswith("-")}
        expected = {
            "/usr/bin/ruvo",
            "/usr/share/applications/ruvo.desktop",
            "/usr/share/metainfo/ruvo.metainfo.xml",
            "/usr/share/man/man1/ruvo.1.gz",
            "/usr/share/doc/ruvo/copyright",
            "/usr/share/doc/ruvo/changelog.gz",
        } | {"/usr/share/icons/hicolor/%dx%d/apps/ruvo.png" % (s, s) for s in ICON_SIZES}
        self.assertEqual(files, expected)
        for line in listing.splitlines():
            self.assertIn(" root/root ", line, "every file belongs to root")

    def test_packaged_desktop_entry_and_metainfo_validate(self):
        share = os.path.join(self.tree, "usr", "share")
        run(["desktop-file-validate", os.path.join(share, "applications", "ruvo.desktop")])
        # The component id is the plain "ruvo", the name of the binary and the
        # desktop entry; AppStream would like a reverse domain name there.
        metainfo = os.path.join(share, "metainfo", "ruvo.metainfo.xml")
        run(["appstreamcli", "validate", "--no-net", "--override=cid-desktopapp-is-not-rdns=info",
             metainfo])
        with open(metainfo, encoding="utf-8") as f:
            self.assertIn('<release version="%s"' % self.version, f.read())

    def test_lintian_finds_nothing(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning,info,pedantic",
                                 "--display-info", "--pedantic", self.deb],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, "lintian:\n" + result.stdout + result.stderr)

    def test_packaged_binary_shows_its_window(self):
        xvfb, display = start_xvfb(1280, 1024)
        wm = program = None
        try:
            env = dict(os.environ, DISPLAY=display, HOME=self.root, XDG_RUNTIME_DIR=self.root,
                       QT_QPA_PLATFORM="xcb")
            env.pop("WAYLAND_DISPLAY", None)
            wm = start_openbox(env)
            program = subprocess.Popen([os.path.join(self.tree, "usr", "bin", "ruvo")], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def shown():
                self.assertIsNone(program.poll(), "the packaged binary ended at start")
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", CAPTION],
                                       env=env, capture_output=True, text=True)
                return found.stdout.split()

            window = poll(shown, what="the packaged binary's window")[0]
            subprocess.run(["wmctrl", "-i", "-c", window], env=env, check=True)
            self.assertEqual(program.wait(20), 0)
        finally:
            for proc in (program, wm, xvfb):
                stop_process(proc)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Linux build folder")
    parser.add_argument("--version", required=True, help="the project's version")
    args, rest = parser.parse_known_args()
    DebianPackage.build = os.path.abspath(args.build)
    DebianPackage.version = args.version
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
