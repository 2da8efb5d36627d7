#!/usr/bin/env python3
"""Makes the Debian package from a Linux build and checks it as a user's
system would see it.

    check_deb.py --build build/linux --version 4.4.1 --app-id example.brantiver.ruvo

cpack makes the package in a folder of the test's own; then its name and
control fields, its files, the desktop entry and metainfo inside it
(desktop-file-validate, appstreamcli), lintian's verdict, the packaged
binary's hardening (hardening-check) and the packaged binary starting on a
private Xvfb display.
"""

import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "accept"), os.path.join(here, "..", "..", "scripts", "display")]

from waiting import poll, stop_process  # noqa: E402
from x_display import start_openbox, start_xvfb  # noqa: E402

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
CAPTION = "Ruvo - a simple notepad"


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kwargs).stdout


def disassembly(binary):
    return run(["objdump", "-d", "-M", "intel", "--no-show-raw-insn", binary])


def start_files_mark_cet():
    """Whether the C library's start files carry the x86 control-flow
    protection marking that the linker needs from every object."""
    start = run(["c++", "-print-file-name=Scrt1.o"]).strip()
    return "IBT, SHSTK" in run(["readelf", "-n", start])


def landing_pad_share(binary, code):
    """The share of the functions in the unwind tables whose first
    instruction is endbr64."""
    frames = run(["readelf", "--debug-dump=frames", binary])
    starts = {int(pc, 16) for pc in re.findall(r"FDE cie=\w+ pc=([0-9a-f]+)\.\.", frames)}
    first = {int(address, 16): mnemonic
             for address, mnemonic in re.findall(r"^ *([0-9a-f]+):\s+(\S+)", code, re.M)}
    return sum(first.get(start) == "endbr64" for start in starts) / max(len(starts), 1)


class DebianPackage(unittest.TestCase):
    build = version = app_id = None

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
        recommends = self.field("Recommends")
        for package in ("qt6-translations-l10n", "qt6-wayland", "fonts-comic-neue"):
            self.assertIn(package, recommends)

    def test_files_are_the_program_its_desktop_metadata_and_icons(self):
        listing = run(["dpkg-deb", "-c", self.deb])
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines()
                 if line.startswith("-")}
        expected = {
            "/usr/bin/ruvo",
            "/usr/share/applications/%s.desktop" % self.app_id,
            "/usr/share/metainfo/%s.metainfo.xml" % self.app_id,
            "/usr/share/man/man1/ruvo.1.gz",
            "/usr/share/doc/ruvo/copyright",
            "/usr/share/doc/ruvo/changelog.gz",
        } | {"/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, self.app_id)
             for s in ICON_SIZES}
        self.assertEqual(files, expected)
        for line in listing.splitlines():
            self.assertIn(" root/root ", line, "every file belongs to root")

    def test_packaged_desktop_entry_and_metainfo_validate_and_name_each_other(self):
        share = os.path.join(self.tree, "usr", "share")
        desktop_file = os.path.join(share, "applications", self.app_id + ".desktop")
        metainfo = os.path.join(share, "metainfo", self.app_id + ".metainfo.xml")
        # Each validator fails on any error or warning, with no severity
        # lowered. NOTE: appstreamcli does not know the reserved .example
        # top-level domain of the maker's site and says so as an info.
        for validate in (["desktop-file-validate", desktop_file],
                         ["appstreamcli", "validate", "--no-net", metainfo]):
            result = subprocess.run(validate, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, "\n".join((result.stdout, result.stderr)))
            self.assertNotIn("warning", (result.stdout + result.stderr).lower())

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop_file, encoding="utf-8")
        entry = entry["Desktop Entry"]
        self.assertEqual(entry["Exec"], "ruvo")
        self.assertEqual(entry["Icon"], self.app_id)
        component = ElementTree.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), self.app_id)
        self.assertEqual(component.find("launchable").attrib, {"type": "desktop-id"})
        self.assertEqual(component.findtext("launchable"), self.app_id + ".desktop")
        self.assertEqual(component.findtext("provides/binary"), "ruvo")
        self.assertEqual(component.find("releases/release").get("version"), self.version)

    def test_lintian_finds_nothing(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning,info,pedantic",
                                 "--display-info", "--pedantic", self.deb],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, "lintian:\n" + result.stdout + result.stderr)

    def test_packaged_binary_is_hardened(self):
        binary = os.path.join(self.tree, "usr", "bin", "ruvo")
        report = subprocess.run(["hardening-check", binary], capture_output=True,
                                text=True).stdout
        verdicts = dict(re.findall(r"^ (\S[^:]*): (.*)$", report, re.M))
        self.assertGreaterEqual(len(verdicts), 7, report)
        code = disassembly(binary)
        for feature, verdict in verdicts.items():
            with self.subTest(feature):
                if feature == "Stack clash protection" and verdict.startswith("unknown"):
                    # NOTE: hardening-check knows only the probing loop for
                    # frames of unknown size; a frame of known size is probed
                    # page by page.
                    probe = r"sub +rsp,0x1000\n[^\n]*\tor +QWORD PTR \[rsp\],0x0\n"
                    self.assertTrue(re.search(probe, code), "no stack clash probe in the code")
                elif feature == "Control flow integrity" and not start_files_mark_cet():
                    # NOTE: the linker marks a binary only when every object
                    # in it is marked, and Debian 12's C library start files
                    # are not; our own functions still start with a landing
                    # pad for indirect branches.
                    self.assertGreater(landing_pad_share(binary, code), 0.5,
                                       "few functions start with endbr64")
                else:
                    self.assertTrue(verdict.startswith("yes"), report)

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
    parser.add_argument("--app-id", required=True, help="the program's AppStream id")
    args, rest = parser.parse_known_args()
    DebianPackage.build = os.path.abspath(args.build)
    DebianPackage.version = args.version
    DebianPackage.app_id = args.app_id
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
