"""The editors as the bench drives them: Ruvo on Linux and under Wine, and
the peers, each started on a display, given a file, saved and typed into."""

import os
import signal
import subprocess
import tempfile
import time

from measures import (CAP, IDLE_SLACK, IDLE_WINDOW, MEMORY_CAP_KB, SAMPLE, Capped, Failed, MemoryCapped, pids_named,
                      status_kb, ThreadTimes)

MENU_BAR_ROWS = 28  # the window's top rows, where its menu bar lies above the editor
EDITOR_TEXT_AREA = (20, 40, 380, 50)  # the first lines of the editor, from that corner


class Editor:
    """One editor as the runner drives it."""

    wine = False
    takes_path = True
    skip_bottom = 30

    def __init__(self, name, display, work, wineprefix=None):
        self.name, self.display, self.work, self.wineprefix = name, display, work, wineprefix
        self.proc = self.pid = self.window = None
        self.thread_times = ThreadTimes()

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
        self.thread_times = ThreadTimes()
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
            value = self.thread_times(pid)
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
            if (status_kb(self.pid, "VmRSS") or 0) > MEMORY_CAP_KB:
                raise MemoryCapped()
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

    def type_latency(self, count=5, keysym="M"):
        out = self.display.x([self.display.xprobe, "type", str(self.window), str(count), keysym, "250",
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
