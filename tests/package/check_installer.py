#!/usr/bin/env python3
"""Checks the Windows packages under Wine, as a user's system sees them.

    check_installer.py --setup build/windows/ruvo-4.4.1-setup.exe
                       --zip build/windows/ruvo-4.4.1-portable.zip
                       --exe build/windows/app/ruvo.exe

The installer runs silently (/S) in a fresh 32-bit prefix on a private Xvfb
display: then the exe, the uninstaller, the Start-menu shortcut and the
installed-programs entry must be there, with the name, version and maker of
the exe's version record; the installed exe must show its window; and the
uninstaller that the entry names, run silently, must take all of it away
again. The zip must hold the exe and nothing else.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "accept"), os.path.join(here, "..", "..", "scripts", "display")]

from waiting import DriverError, poll, stop_process  # noqa: E402
from x_display import start_openbox, start_xvfb  # noqa: E402

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ruvo"
CAPTION = "Ruvo - a simple notepad"
# Creating a fresh prefix takes a while.
WINE_TIMEOUT = 180


# ------------------------------------------------------ the exe's resources


def version_strings(path):
    """The string table of an exe's version record: {key: value}."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    resource_rva = struct.unpack_from("<I", data, optional + 96 + 2 * 8)[0]  # PE32 directory 2
    table = optional + optional_size
    mapping = []
    for i in range(sections):
        size, address, _, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        mapping.append((address, max(size, 1), raw))

    def offset(rva):
        for address, size, raw in mapping:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError("address %#x is in no section" % rva)

    base = offset(resource_rva)

    def entry(directory, wanted):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if wanted is None or name == wanted:
                return target & 0x7FFFFFFF
        raise ValueError("no resource entry %r" % wanted)

    language = entry(entry(entry(0, 16), 1), None)  # RT_VERSION, record 1, any language
    rva, size = struct.unpack_from("<II", data, base + language)
    record = data[offset(rva):offset(rva) + size]

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", record, at)
        end = record.index(b"\0\0", at + 6)
        while (end - at - 6) % 2:
            end = record.index(b"\0\0", end + 1)
        key = record[at + 6:end].decode("utf-16-le")
        value = (end + 2 + 3) & ~3
        children = value + (value_length * 2 if kind == 1 else value_length)
        return key, length, value, value_length, (children + 3) & ~3

    strings = {}

    def walk(at, stop, depth):
        while at < stop:
            key, length, value, value_length, children = node(at)
            if length == 0:
                break
            if depth == 3:
                text = record[value:value + 2 * value_length].decode("utf-16-le")
                strings[key] = text.rstrip("\0")
            else:
                walk(children, at + length, depth + 1)
            at = (at + length + 3) & ~3

    walk(0, len(record), 0)  # VS_VERSIONINFO, StringFileInfo, string table, strings
    return strings


def shortcut(path):
    """(target path, icon location, icon index) of a shell link file."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 20)[0]
    icon_index = struct.unpack_from("<i", data, 56)[0]
    at = 76
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo
        info_size, _, _, _, base_path = struct.unpack_from("<IIIII", data, at)
        end = data.index(b"\0", at + base_path)
        target = data[at + base_path:end].decode("latin-1")
        at += info_size
    strings = []
    for bit in (0x04, 0x08, 0x10, 0x20, 0x40):  # name, relative path, folder, arguments, icon
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & 0x80 else 1
            raw = data[at + 2:at + 2 + count * width]
            # NOTE: Wine counts the terminating zero as well.
            strings.append(raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0"))
            at += 2 + count * width
        else:
            strings.append(None)
    return target, strings[4], icon_index


# ------------------------------------------------------------------ Wine


class Wine:
    """A fresh 32-bit prefix of its own, on a private display."""

    def __init__(self, root):
        self.root = root
        self.xvfb = self.wm = None
        home = os.path.join(root, "home")
        os.mkdir(home)
        self.env = dict(os.environ, HOME=home, WINEPREFIX=os.path.join(root, "prefix"),
                        WINEARCH="win32", WINEDEBUG="-all",
                        # No Mono or Gecko prompts, and no desktop entries in
                        # the home folder for the shortcuts it makes.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env.pop("WAYLAND_DISPLAY", None)

    def start(self):
        self.xvfb, display = start_xvfb(1280, 1024)
        self.env["DISPLAY"] = display
        self.wm = start_openbox(self.env)
        self.run("wineboot", "--init")
        self.wait()

    def stop(self):
        subprocess.run(["wineserver", "--kill"], env=self.env, capture_output=True)
        for proc in (self.wm, self.xvfb):
            stop_process(proc)

    def run(self, *argv, check=True):
        result = subprocess.run(list(argv), env=self.env, capture_output=True, text=True,
                                errors="replace", timeout=WINE_TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError("%s ended with %d: %s" % (" ".join(argv), result.returncode,
                                                           result.stderr))
        return result

    def wait(self):
        """Until every process of the prefix has ended."""
        self.run("wineserver", "--wait")

    def unix_path(self, windows_path):
        return os.path.realpath(self.run("winepath", "-u", windows_path).stdout.strip())

    def folder(self, name):
        """A shell folder's Windows path, from the environment Wine gives programs."""
        return self.run("wine", "cmd", "/c", "echo", "%" + name + "%").stdout.strip()

    def registry_values(self, key):
        """{name: data} of a key's values, or None when the key does not exist."""
        result = self.run("wine", "reg", "query", key, check=False)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values

    def windows(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                               env=self.env, capture_output=True, text=True)
        return found.stdout.split()


def tree(folder, skip):
    """Every path under folder, relative, but for the folders named in skip."""
    paths = set()
    for parent, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if os.path.join(parent, f) not in skip]
        for name in folders + files:
            paths.add(os.path.relpath(os.path.join(parent, name), folder))
    return paths


# ------------------------------------------------------------------ tests


class PortableZip(unittest.TestCase):
    def test_holds_the_exe_alone(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            self.assertEqual(archive.namelist(), ["ruvo.exe"])
            with open(ARGS.exe, "rb") as f:
                self.assertEqual(archive.read("ruvo.exe"), f.read(), "the zip's exe is the built one")


class Installer(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ruvo-setup-")
        self.wine = Wine(self.root)
        self.wine.start()

    def tearDown(self):
        self.wine.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def test_silent_install_then_uninstall(self):
        wine = self.wine
        users = os.path.realpath(os.path.join(wine.env["WINEPREFIX"], "drive_c", "users"))
        # NOTE: the uninstaller runs from a copy in the temporary folder,
        # which is left for the system to delete at the next start.
        temp = wine.unix_path(wine.folder("TEMP"))
        before = tree(users, {temp})
        programs = wine.folder("LOCALAPPDATA") + r"\Programs\Ruvo"
        folder = wine.unix_path(programs)
        link = wine.unix_path(wine.folder("APPDATA") + r"\Microsoft\Windows\Start Menu\Programs\Ruvo.lnk")

        wine.run("wine", ARGS.setup, "/S")
        wine.wait()

        # The program and its uninstaller, in the user's own programs folder.
        installed = os.path.join(folder, "ruvo.exe")
        self.assertEqual(sorted(os.listdir(folder)), ["ruvo.exe", "uninstall.exe"])
        with open(installed, "rb") as got, open(ARGS.exe, "rb") as built:
            self.assertEqual(got.read(), built.read(), "the installed exe is the built one")

        # The Start-menu shortcut starts that exe and shows its icon.
        self.assertTrue(os.path.exists(link), "no Start-menu shortcut at " + link)
        target, icon, icon_index = shortcut(link)
        self.assertEqual(target.lower(), (programs + r"\ruvo.exe").lower())
        self.assertEqual((icon or "").lower(), (programs + r"\ruvo.exe").lower())
        self.assertEqual(icon_index, 0)

        # The installed-programs entry names what the version record names.
        record = version_strings(installed)
        entry = wine.registry_values(UNINSTALL_KEY)
        self.assertIsNotNone(entry, "no entry " + UNINSTALL_KEY)
        self.assertEqual(entry.get("DisplayName"), record["ProductName"])
        self.assertEqual(entry.get("DisplayVersion"), record["ProductVersion"])
        self.assertEqual(entry.get("Publisher"), record["CompanyName"])
        self.assertEqual(entry.get("DisplayVersion"), ARGS.version)
        self.assertEqual(entry.get("DisplayIcon", "").lower(), (programs + r"\ruvo.exe,0").lower())

        # The installed exe starts and shows its window.
        program = subprocess.Popen(["wine", programs + r"\ruvo.exe"], env=wine.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = poll(lambda: wine.windows(CAPTION), timeout=60,
                          what="the installed exe's window")[0]
            subprocess.run(["wmctrl", "-i", "-c", window], env=wine.env, check=True)
            self.assertEqual(program.wait(60), 0)
        finally:
            stop_process(program)
        wine.wait()

        # The uninstaller that the entry names, run silently, takes it all away.
        uninstaller = entry["QuietUninstallString"]
        self.assertTrue(uninstaller.lower().startswith(('"%s\\uninstall.exe"' % programs).lower()),
                        uninstaller)
        wine.run("wine", programs + r"\uninstall.exe", "/S")
        wine.wait()
        try:
            poll(lambda: not os.path.exists(folder), timeout=60, what="the programs folder to go")
        except DriverError:
            self.fail("left in the programs folder: %r" % os.listdir(folder))
        self.assertFalse(os.path.exists(link), "the Start-menu shortcut is left")
        self.assertIsNone(wine.registry_values(UNINSTALL_KEY), "the installed-programs entry is left")
        self.assertEqual(sorted(tree(users, {temp}) - before), [], "paths left in the user's folders")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setup", required=True, help="the installer")
    parser.add_argument("--zip", required=True, help="the portable zip")
    parser.add_argument("--exe", required=True, help="the built ruvo.exe")
    parser.add_argument("--version", required=True, help="the project's version")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
