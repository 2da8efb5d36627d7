"""The accessibility bus as the Linux driver reads it: the program's widgets
as AT-SPI publishes them (names, roles, states, screen positions, texts),
asked through busctl."""

import json
import subprocess

from waiting import TIMEOUT

# AT-SPI state bits (first word of GetState).
STATE_ACTIVE = 1 << 1
STATE_FOCUSED = 1 << 12
STATE_SHOWING = 1 << 25


class Node:
    """One accessible object of the program, as AT-SPI reports it."""

    def __init__(self, a11y, dest, path):
        self.a11y, self.dest, self.path = a11y, dest, path

    def _call(self, iface, method, sig="", *args):
        return self.a11y.call(self.dest, self.path, "org.a11y.atspi." + iface, method, sig, *args)

    @property
    def name(self):
        value = self.a11y.call(self.dest, self.path, "org.freedesktop.DBus.Properties", "Get", "ss",
                               "org.a11y.atspi.Accessible", "Name")
        return value[0]["data"] if value else None

    @property
    def role(self):
        value = self._call("Accessible", "GetRoleName")
        return value[0] if value else None

    @property
    def state(self):
        value = self._call("Accessible", "GetState")
        return value[0][0] if value else 0

    def parent(self):
        value = self.a11y.call(self.dest, self.path, "org.freedesktop.DBus.Properties", "Get", "ss",
                               "org.a11y.atspi.Accessible", "Parent")
        return Node(self.a11y, *value[0]["data"]) if value else None

    def __eq__(self, other):
        return isinstance(other, Node) and (self.dest, self.path) == (other.dest, other.path)

    def __hash__(self):
        return hash((self.dest, self.path))

    def children(self):
        value = self._call("Accessible", "GetChildren")
        return [Node(self.a11y, d, p) for d, p in value[0]] if value else []

    def text(self):
        """The whole text of a text object, or None when it serves none."""
        value = self._call("Text", "GetText", "ii", 0, -1)
        return value[0] if value else None

    def extents(self):
        """(x, y, width, height) on the screen."""
        value = self._call("Component", "GetExtents", "u", "0")
        return tuple(value[0]) if value else None

    def centre(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def find(self, role=None, name=None, depth=6):
        """Depth-first search for a descendant with that role and name."""
        for child in self.children():
            if (role is None or child.role == role) and (name is None or child.name == name):
                return child
            if depth > 1:
                found = child.find(role, name, depth - 1)
                if found:
                    return found
        return None


class A11y:
    """The accessibility bus of one session."""

    def __init__(self, session):
        self.session = session
        self.address = None

    def call(self, dest, path, iface, method, sig="", *args):
        if self.address is None:
            self.address = self.session.a11y_address()
        # A program that is busy, or slow on a loaded machine, answers late:
        # only an error or no answer in TIMEOUT counts as no answer.
        argv = ["busctl", "--address=" + self.address, "--json=short", "--timeout=%d" % TIMEOUT, "call",
                dest, path, iface, method]
        if sig:
            argv += [sig, "--"] + [str(a) for a in args]
        result = subprocess.run(argv, capture_output=True, timeout=2 * TIMEOUT)
        if result.returncode != 0:
            return None
        return json.loads(result.stdout)["data"]

    def application(self, pid, toolkit="Qt"):
        """The root node of the program with that process id, or None. A
        program that shows GTK dialogs publishes those as a second
        application of the same process; toolkit picks one ("Qt", "gtk")."""
        root = Node(self, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        for app in root.children():
            owner = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetConnectionUnixProcessID", "s", app.dest)
            if owner and owner[0] == pid and self.toolkit(app) == toolkit:
                return app
        return None

    def toolkit(self, app):
        value = self.call(app.dest, app.path, "org.freedesktop.DBus.Properties", "Get", "ss",
                          "org.a11y.atspi.Application", "ToolkitName")
        return value[0]["data"] if value else None
