#!/usr/bin/env python3
"""End-to-end benchmark: Ruvo beside the notepads people use.

Every editor runs on a private Xvfb display with openbox, one process at a
time per display, from a fresh home folder. What is measured, for each
editor and each run:

  start-up   launch until the main window is viewable (xprobe map);
             resident memory (VmRSS) 2 s later
  idle       CPU time over 10 s, first with another window focused, then
             with the caret in the editor
  open       until the text is shown and the editor's processes are idle
             again; peak memory (VmHWM). Peers get the path as an argument,
             so their figure includes their start-up; Ruvo takes none, so
             its File > Open dialog is driven and the clock starts when the
             dialog is confirmed
  save       the 100 MB text through the save dialog, until the file has
             its full size on disk
  typing     key press to the character on screen (xprobe type) at the end
             of a 64 MB text and at the start of a 1 MB single line

"Idle again" means the CPU time of the editor, of the X server (which draws
what the editor sends) and of wineserver under Wine grew by at most
IDLE_SLACK over IDLE_WINDOW; the figure is the moment that quiet stretch
began. CPU time is the sum of every thread's run time (schedstat), in
nanoseconds.

Results go to a JSON file; report.py turns them into the table.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# The X helpers the acceptance tests start their displays with.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "accept"))
import driver  # noqa: E402
import x_session  # noqa: E402

CAP = 120.0
IDLE_WINDOW = 0.3
IDLE_SLACK = 0.015
SAMPLE = 0.01
MENU_BAR_ROWS = 28  # the window's top rows, where its menu bar lies above the editor
EDITOR_TEXT_AREA = (20, 40, 380, 50)  # the first lines of the editor, from that corner
HERE = os.path.dirname(os.path.abspath(__file__))


DISPLAY_LOCK = threading.Lock()


class Capped(Exception):
    pass


class Failed(Exception):
    pass


# ------------------------------------------------------------------ files


def make_files(folder):
    """The documents, generated here and never committed."""
    words = ("the quick brown fox jumps over a lazy dog while seven bold "
             "wizards quietly pack boxes of liquor jugs for an old market").split()
    lines = []
    for i in range(4096):
        n = 6 + (i * 7) % 9
        lines.append(" ".join(words[(i + k * 3) % len(words)] for k in range(n)))
    ascii_block = "\r\n".join(lines).encode() + b"\r\n"
    mixed_lines = [
        "Crème brûlée, naïve façade, Ærø and Łódź: déjà vu über alles",
        "Съешь же ещё этих мягких французских булок, да выпей чаю",
        "日本語のテキストと中文的文字，混在して表示される行です",
        "Price 42 € · emoji 😀🎉🚀 · math ∑∫√ · arrows ←↑→↓",
    ]
    mixed_block = ("\r\n".join(mixed_lines * 256) + "\r\n").encode()

    def write(name, block, size, single_line=False):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            done = 0
            while done < size:
                piece = block[: size - done]
                f.write(piece)
                done += len(piece)
        return path

    one_line = ascii_block.replace(b"\r\n", b" ")
    files = {
        "10MB": write("ascii-10mb.txt", ascii_block, 10_000_000),
        "100MB": write("ascii-100mb.txt", ascii_block, 100_000_000),
        "100MB-utf8": write("mixed-100mb.txt", mixed_block, 100_000_000),
        "10MB-line": write("line-10mb.txt", one_line, 10_000_000),
        "64MB": write("ascii-64mb.txt", ascii_block, 64_000_000),
        "1MB-line": write("line-1mb.txt", one_line, 1_000_000),
    }
    # Whole lines only, so the sizes above are approximate but every line
    # ends in CR LF.
    for key in ("10MB", "100MB", "64MB", "100MB-utf8"):
        path = files[key]
        with open(path, "rb+") as f:
            data_end = os.path.getsize(path)
            f.seek(max(0, data_end - 4096))
            tail = f.read()
            cut = tail.rfind(b"\r\n")
            f.truncate(data_end - len(tail) + cut + 2)
    return files


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


# ------------------------------------------------------------- processes


def task_cpu(pid):
    """Run time of all of a process's threads, in seconds."""
    total = 0
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        return None
    return total / 1e9


def status_kb(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def tree(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children(p))
    return out


def pids_named(name):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/comm" % entry) as f:
                    if f.read().strip() == name:
                        found.append(int(entry))
            except OSError:
                pass
    return found


# ---------------------------------------------------------------- display


class Display:
    """A private Xvfb with openbox, a session bus and a window to give the
    focus to when the editor must not have it."""

    def __init__(self, work, xprobe):
        self.work, self.xprobe = work, xprobe
        self.procs = []
        self.xvfb = None
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        self.xvfb, self.name = x_session.start_xvfb(1280, 1024)
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.work)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"],
                               env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs.append(bus)
        self.bus_address = driver.read_line(bus.stdout.fileno(), driver.TIMEOUT,
                                            "the session bus to start")
        self.procs.append(x_session.start_openbox(self.env()))
        # The decoy that takes the focus away from the editor.
        probe = self.start_map_probe(10)
        self.procs.append(subprocess.Popen(["xmessage", "-geometry", "300x80+960+900", "focus elsewhere"],
                                           env=self.env(), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        self.decoy = self.finish_map_probe(probe)[1]

    def env(self, home=None, extra=None):
        env = dict(os.environ)
        env.update({"DISPLAY": self.name, "HOME": home or self.home, "LC_ALL": "C.UTF-8",
                    "XDG_RUNTIME_DIR": home or self.home, "NO_AT_BRIDGE": "1"})
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                    "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            env.pop(key, None)
        if getattr(self, "bus_address", None):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra or {})
        return env

    def x(self, argv, check=True):
        r = subprocess.run(argv, env=self.env(), capture_output=True, timeout=60)
        if check and r.returncode:
            raise Failed("%s: %s" % (" ".join(argv), r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def start_map_probe(self, timeout):
        p = subprocess.Popen([self.xprobe, "map", str(timeout)], env=self.env(), stdout=subprocess.PIPE,
                             text=True)
        if p.stdout.readline().strip() != "ready":
            raise Failed("xprobe did not start")
        return p

    @staticmethod
    def finish_map_probe(p):
        line = p.stdout.readline().split()
        p.wait()
        if len(line) != 3:
            raise Capped()
        return float(line[0]), int(line[1]), int(line[2])

    def title(self, window):
        return self.x(["xprop", "-id", str(window), "_NET_WM_NAME", "WM_NAME"], check=False)

    def inked(self, window, x, y, w, h):
        out = self.x([self.xprobe, "inked", str(window), str(x), str(y), str(w), str(h)],
                     check=False)
        return out.strip() not in ("", "0", "-1")

    def first_word(self, window, x, y, w, h):
        """The box (x, y, width, height) of the first word of dark ink in
        that rectangle of the window, or None."""
        out = self.x([self.xprobe, "word", str(window), str(x), str(y), str(w), str(h)], check=False)
        fields = out.split()
        return tuple(int(f) for f in fields) if len(fields) == 4 else None

    def viewable(self, window):
        return "IsViewable" in self.x(["xwininfo", "-id", str(window)], check=False)

    def origin(self, window):
        out = self.x(["xwininfo", "-id", str(window)])
        vals = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    vals[key] = int(line.split(":")[1])
        return (vals["Absolute upper-left X"], vals["Absolute upper-left Y"], vals["Width"], vals["Height"])

    def activate(self, window):
        self.x(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        time.sleep(0.2)

    def click(self, x, y):
        self.x(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.x(["xdotool", "click", "1"])

    def key(self, *keys):
        self.x(["xdotool", "key", "--clearmodifiers"] + list(keys))

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "8", "--", text])

    def stop(self):
        for p in reversed(self.procs + [self.xvfb]):
            driver.stop_process(p)


# ---------------------------------------------------------------- editors


class Editor:
    """One editor as the runner drives it."""

    wine = False
    takes_path = True
    skip_bottom = 30

    def __init__(self, name, display, work, wineprefix=None):
        self.name, self.display, self.work, self.wineprefix = name, display, work, wineprefix
        self.proc = self.pid = self.window = None

    def argv(self, path):
        raise NotImplementedError

    def env_extra(self, home):
        if not self.wine:
            return {}
        return {"WINEPREFIX": self.wineprefix, "WINEARCH": "win32", "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml="}

    def launch(self, path=None):
        """Starts the editor; returns the launch time and the time its main
        window became viewable."""
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.work)
        probe = self.display.start_map_probe(CAP)
        start = time.monotonic()
        self.proc = subprocess.Popen(self.argv(path), env=self.display.env(self.home, self.env_extra(self.home)),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        try:
            mapped, self.window, pid = self.display.finish_map_probe(probe)
        except Capped:
            self.close()
            raise
        self.pid = pid if pid and os.path.exists("/proc/%d" % pid) else self.proc.pid
        return start, mapped

    def watched(self):
        """The processes whose CPU time tells whether the editor is busy."""
        pids = [self.pid, self.display.xvfb.pid]
        if self.wine:
            pids += self.wineservers()
        return pids

    def wineservers(self):
        out = []
        for pid in pids_named("wineserver32") + pids_named("wineserver"):
            try:
                with open("/proc/%d/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=" + self.wineprefix).encode() in f.read():
                        out.append(pid)
            except OSError:
                pass
        return out

    def cpu(self, pids=None):
        if self.proc and self.proc.pid == self.pid and self.proc.poll() is not None:
            raise Failed("%s ended with exit code %s" % (self.name, self.proc.returncode))
        total = 0.0
        for pid in pids or [self.pid]:
            value = task_cpu(pid)
            if value is None and pid == self.pid:
                raise Failed("%s ended" % self.name)
            total += value or 0.0
        return total

    def wait_idle(self, since, cap=CAP, extra=None):
        """Seconds from since until the editor went quiet (see the module's
        note); raises Capped past the cap."""
        pids = self.watched()
        samples = [(time.monotonic(), self.cpu(pids))]
        while True:
            time.sleep(SAMPLE)
            now = time.monotonic()
            samples.append((now, self.cpu(pids)))
            # Quiet once the growth over the last window stays within the
            # slack; the quiet stretch began at the window's first sample.
            t_end, c_end = samples[-1]
            first = next(s for s in samples if t_end - s[0] <= IDLE_WINDOW + SAMPLE / 2)
            if (t_end - samples[0][0] >= IDLE_WINDOW and c_end - first[1] <= IDLE_SLACK
                    and (extra is None or extra())):
                return first[0] - since
            if now - since > cap:
                raise Capped()
            if len(samples) > 400:
                samples = samples[-200:]

    def open_file(self, path):
        """Opens path; returns (seconds, peak kB)."""
        start, _ = self.launch(path)
        # Some load in the background after their window shows, or pause
        # first: the text counts as shown once the title names the file.
        stem = os.path.splitext(os.path.basename(path))[0]
        took = self.wait_idle(start, extra=lambda: stem in self.display.title(self.window))
        return took, status_kb(self.pid, "VmHWM")

    def save_as(self, path, size):
        raise NotImplementedError

    def caret_to_end(self):
        self.click_editor()
        self.display.key("ctrl+End")

    def caret_to_start(self):
        self.click_editor()
        self.display.key("ctrl+Home")

    def click_editor(self):
        x, y, w, h = self.display.origin(self.window)
        self.display.activate(self.window)
        self.display.click(x + w // 2, y + h // 2)

    def type_latency(self, count=5):
        out = self.display.x([self.display.xprobe, "type", str(self.window), str(count), "M", "250",
                              str(self.skip_bottom), "10"])
        values = []
        for line in out.split():
            values.append(None if line == "timeout" else float(line) / 1000.0)
        return values

    def close(self):
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except OSError:
                pass
            self.proc.wait()
        if self.pid and self.pid != (self.proc.pid if self.proc else None):
            try:
                os.kill(self.pid, signal.SIGKILL)
            except OSError:
                pass
        self.proc = self.pid = self.window = None

    # Save through a dialog that takes a typed path in its name box.
    def _dialog_path(self, path):
        return path

    def _confirm_dialog(self, dialog, path):
        """Types path into the dialog's name box and confirms it; returns
        the time of the confirming key."""
        self.display.activate(dialog)
        self.display.key("ctrl+a")
        self.display.type(self._dialog_path(path))
        time.sleep(0.3)
        at = time.monotonic()
        self.display.key("Return")
        # NOTE: a completion list that shows under the name box takes the
        # first Return itself; the dialog then stays up.
        for _ in range(3):
            end = time.monotonic() + 1.5
            while time.monotonic() < end and self.display.viewable(dialog):
                time.sleep(0.02)
            if not self.display.viewable(dialog):
                return at
            # A busy editor has taken the path and is loading: the dialog
            # may stay on screen until it is done.
            c0 = self.cpu()
            time.sleep(0.3)
            if self.cpu() - c0 > IDLE_SLACK:
                while self.display.viewable(dialog):
                    if time.monotonic() - at > CAP:
                        raise Capped()
                    time.sleep(0.02)
                return at
            at = time.monotonic()
            self.display.key("Return")
        raise Failed("%s: the file dialog did not take the path" % self.name)

    def _wait_size(self, path, size, since):
        """Until the file has size bytes; a peer may turn CR LF into LF, so
        for it nineteen twentieths of the size that stays put for 300 ms do."""
        exact = isinstance(self, Ruvo)
        last, last_at = -1, 0.0
        while True:
            try:
                now_size = os.path.getsize(path)
                if now_size >= size:
                    return time.monotonic() - since
                if now_size != last:
                    last, last_at = now_size, time.monotonic()
                elif not exact and now_size >= size * 0.95 and time.monotonic() - last_at >= 0.3:
                    return last_at - since
            except OSError:
                pass
            if time.monotonic() - since > CAP:
                raise Capped()
            time.sleep(0.005)

    def _save_via(self, keys, path, size):
        probe = self.display.start_map_probe(30)
        self.display.activate(self.window)
        self.display.key(*keys)
        _, dialog, _ = self.display.finish_map_probe(probe)
        time.sleep(0.3)
        at = self._confirm_dialog(dialog, path)
        return self._wait_size(path, size, at)


class Ruvo(Editor):
    takes_path = False
    skip_bottom = 40

    def __init__(self, name, display, work, binary, wineprefix=None, wine=False):
        super().__init__(name, display, work, wineprefix)
        self.binary, self.wine = binary, wine

    def argv(self, path):
        return ["wine", self.binary] if self.wine else [self.binary]

    def _dialog_path(self, path):
        return "Z:" + path.replace("/", "\\") if self.wine else path

    def _file_heading(self):
        """The centre of the File heading on the screen: the first word in
        the menu bar, read from its pixels."""
        x, y, w, _ = self.display.origin(self.window)
        box = self.display.first_word(self.window, 0, 0, w, MENU_BAR_ROWS)
        if box is None:
            raise Failed("%s shows no menu bar" % self.name)
        left, top, width, height = box
        return x + left + width // 2, y + top + height // 2

    def _menu(self, downs):
        probe = self.display.start_map_probe(30)
        self.display.activate(self.window)
        self.display.click(*self._file_heading())
        time.sleep(0.3)
        self.display.key(*(["Down"] * downs + ["Return"]))
        _, dialog, _ = self.display.finish_map_probe(probe)
        time.sleep(0.3)
        return dialog

    def open_file(self, path):
        if not self.proc:
            self.launch()
            self.wait_idle(time.monotonic(), cap=60)
        dialog = self._menu(1)
        at = self._confirm_dialog(dialog, path)
        took = self.wait_idle(at, extra=lambda: not self.display.viewable(dialog))
        peak = status_kb(self.pid, "VmHWM")
        if peak is None or self.proc.poll() is not None:
            raise Failed("%s ended while opening" % self.name)
        # Its title stays as it is: the text counts as shown once the
        # editor's first lines have ink (a refused text leaves it empty).
        if not self.display.inked(self.window, *EDITOR_TEXT_AREA):
            raise Failed("%s shows no text" % self.name)
        return took, peak

    def save_as(self, path, size):
        dialog = self._menu(2)
        at = self._confirm_dialog(dialog, path)
        return self._wait_size(path, size, at)


class Peer(Editor):
    def __init__(self, name, display, work, argv, save_keys, wineprefix=None, wine=False):
        super().__init__(name, display, work, wineprefix)
        self._argv, self.save_keys, self.wine = argv, save_keys, wine

    def argv(self, path):
        argv = [a.replace("{home}", self.home) for a in self._argv]
        if path:
            argv.append("Z:" + path.replace("/", "\\") if self.wine else path)
        return argv

    def _dialog_path(self, path):
        return "Z:" + path.replace("/", "\\") if self.wine else path

    def save_as(self, path, size):
        return self._save_via(self.save_keys, path, size)


def editors(display, work, args, lane):
    base = args.wineprefix_base or work
    os.makedirs(base, exist_ok=True)
    prefix = os.path.join(base, "wine-%d" % lane)
    table = {
        "ruvo": lambda: Ruvo("Ruvo (Linux)", display, work, args.ruvo),
        "ruvo-wine": lambda: Ruvo("Ruvo (Wine)", display, work, args.ruvo_exe, prefix, wine=True),
        "featherpad": lambda: Peer("featherpad", display, work, ["featherpad", "--standalone"],
                                   ["ctrl+shift+s"]),
        "l3afpad": lambda: Peer("l3afpad", display, work, ["l3afpad"], ["ctrl+shift+s"]),
        "mousepad": lambda: Peer("mousepad", display, work, ["mousepad", "--disable-server"],
                                 ["ctrl+shift+s"]),
        "geany": lambda: Peer("geany", display, work, ["geany", "-i", "-n", "-c", "{home}/geany"],
                              ["alt+f", "a"]),
        "wine-notepad": lambda: Peer("Wine notepad", display, work, ["wine", "notepad"], ["alt+f", "a"],
                                     prefix, wine=True),
    }
    return table


# ----------------------------------------------------------------- phases


def phase_startup(ed, results):
    start, mapped = ed.launch()
    results.setdefault("startup", []).append(mapped - start)
    time.sleep(2.0)
    results.setdefault("rss_kb", []).append(status_kb(ed.pid, "VmRSS"))
    # Give the focus away, let the start-up settle, then count.
    ed.display.activate(ed.display.decoy)
    time.sleep(1.0)
    c0 = ed.cpu()
    time.sleep(10.0)
    results.setdefault("idle_unfocused", []).append(ed.cpu() - c0)
    ed.click_editor()
    time.sleep(1.0)
    c0 = ed.cpu()
    time.sleep(10.0)
    results.setdefault("idle_caret", []).append(ed.cpu() - c0)
    ed.close()


def phase_open(ed, key, path, results, save_to=None, size=None):
    warm(path)
    try:
        took, peak = ed.open_file(path)
        results.setdefault("open:" + key, []).append(took)
        results.setdefault("peak:" + key, []).append(peak)
        if save_to:
            # The saved text ends in one CR LF of its own where the program
            # adds one; a peer writes the text it shows.
            try:
                results.setdefault("save", []).append(ed.save_as(save_to, size(ed)))
            except Capped:
                results.setdefault("save", []).append(None)
            except Failed:
                results.setdefault("save", []).append("fail")
            finally:
                try:
                    os.unlink(save_to)
                except OSError:
                    pass
    except Capped:
        results.setdefault("open:" + key, []).append(None)
        results.setdefault("peak:" + key, []).append(status_kb(ed.pid, "VmHWM") if ed.pid else None)
        raise
    finally:
        ed.close()


def phase_typing(ed, key, path, at_end, results):
    warm(path)
    try:
        ed.open_file(path)
        if at_end:
            ed.caret_to_end()
        else:
            ed.caret_to_start()
        ed.wait_idle(time.monotonic(), cap=60)
        ed.type_latency(1)  # the first change also marks the document modified
        ed.wait_idle(time.monotonic(), cap=60)
        values = ed.type_latency(5)
        ok = [v for v in values if v is not None]
        results.setdefault("type:" + key, []).append(statistics.median(ok) if len(ok) == len(values) else None)
    except Capped:
        # The text did not open, or the caret did not get there, in time.
        results.setdefault("type:" + key, []).append("slow")
    finally:
        ed.close()


def run_editor(key, args, files, out, lane):
    work = tempfile.mkdtemp(prefix="lane-", dir=args.work)
    with DISPLAY_LOCK:  # two servers starting at once may pick the same number
        display = Display(work, args.xprobe)
    ed = editors(display, work, args, lane)[key]()
    results = {"name": ed.name}

    def log(msg):
        print("[%s] %s" % (key, msg), flush=True)

    try:
        if ed.wine:
            env = display.env(display.home, ed.env_extra(display.home))
            subprocess.run(["wineboot", "--init"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=env, capture_output=True)
            # A wineserver that stays up, as in a session where Wine is in use.
            # NOTE: the server stays in the background; pipes would keep run waiting.
            subprocess.run(["wineserver", "-p"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        phases = args.phases.split(",")
        for run in range(args.runs):
            if "startup" in phases:
                try:
                    phase_startup(ed, results)
                except (Failed, Capped) as e:
                    log("start-up: %r" % e)
                    ed.close()
                log("run %d start-up %s" % (run + 1, {k: results.get(k, [None])[-1] for k in
                                                      ("startup", "rss_kb", "idle_unfocused", "idle_caret")}))
        for fkey in ("10MB", "100MB", "100MB-utf8", "10MB-line"):
            if "open" not in phases or fkey not in args.files.split(","):
                continue
            for run in range(args.runs):
                save_to = size = None
                if fkey == "100MB" and "save" in phases:
                    save_to = os.path.join(work, "saved-%d.txt" % run)
                    src = os.path.getsize(files[fkey])

                    def size(e, src=src):
                        # Ruvo's save appends CR LF.
                        return src + 2 if isinstance(e, Ruvo) else src
                try:
                    phase_open(ed, fkey, files[fkey], results, save_to, size)
                    log("open %s run %d: %.2f s" % (fkey, run + 1, results["open:" + fkey][-1]))
                except Capped:
                    log("open %s: over the cap" % fkey)
                    break  # every further run would take as long
                except Failed as e:
                    # The editor ended or its window went away: count the
                    # run as failed and try the next one.
                    log("open %s: %s" % (fkey, e))
                    results.setdefault("open:" + fkey, []).append("fail")
        for tkey, fkey, at_end in (("64MB", "64MB", True), ("1MB-line", "1MB-line", False)):
            if "typing" not in phases:
                break
            for run in range(args.runs):
                try:
                    phase_typing(ed, tkey, files[fkey], at_end, results)
                    log("typing %s run %d: %s" % (tkey, run + 1, results["type:" + tkey][-1]))
                except Failed as e:
                    log("typing %s: %s" % (tkey, e))
                    break
                if results["type:" + tkey][-1] in (None, "slow"):
                    break
    finally:
        ed.close()
        if ed.wine:
            subprocess.run(["wineserver", "-k"], env=display.env(display.home, ed.env_extra(display.home)),
                           capture_output=True)
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    with open(out, "w") as f:
        json.dump(results, f, indent=1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ruvo", required=True)
    ap.add_argument("--ruvo-exe", required=True)
    ap.add_argument("--xprobe", required=True)
    ap.add_argument("--work", default=None)
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--only", default="ruvo,ruvo-wine,featherpad,l3afpad,mousepad,geany,wine-notepad")
    ap.add_argument("--phases", default="startup,open,save,typing")
    ap.add_argument("--wineprefix-base", default=None)
    ap.add_argument("--files", default="10MB,100MB,100MB-utf8,10MB-line", help="which files to open")
    args = ap.parse_args()
    args.work = tempfile.mkdtemp(prefix="ruvo-e2e-", dir=args.work)
    try:
        print("generating files in a temp folder...", flush=True)
        files = make_files(args.work)
        keys = args.only.split(",")
        os.makedirs(args.out, exist_ok=True)
        pending = list(enumerate(keys))
        lock = threading.Lock()

        def worker():
            while True:
                with lock:
                    if not pending:
                        return
                    lane, key = pending.pop(0)
                try:
                    run_editor(key, args, files, os.path.join(args.out, key + ".json"), lane)
                except Exception as e:  # one editor's failure leaves the others' figures
                    print("[%s] failed: %r" % (key, e), flush=True)

        threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
