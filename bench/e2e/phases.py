"""The bench's phases, each over one editor: start-up and idle time, opening
(and saving) a file, the same file opened several times in one process, and
typing into a large text. Each run notes the machine's state at its start."""

import os
import statistics
import time

import machine
from documents import warm
from measures import Capped, Failed, MemoryCapped, status_kb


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
    results.setdefault("state:open:" + key, []).append(machine.state())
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
    except Capped as e:
        results.setdefault("open:" + key, []).append("memory" if isinstance(e, MemoryCapped) else None)
        results.setdefault("peak:" + key, []).append(status_kb(ed.pid, "VmHWM") if ed.pid else None)
        raise
    finally:
        ed.close()


def phase_repeat(ed, key, path, count, results):
    """One process opens the file count times in a row (each open replaces
    the text of the one before): the figures of a run are its opens in
    order."""
    warm(path)
    results.setdefault("state:repeat:" + key, []).append(machine.state())
    times = []
    try:
        for _ in range(count):
            took, peak = ed.open_file(path)
            times.append(took)
        results.setdefault("repeat:" + key, []).append(times)
        results.setdefault("repeat-peak:" + key, []).append(peak)
    except Capped:
        results.setdefault("repeat:" + key, []).append(times + [None])
        raise
    finally:
        ed.close()


def phase_typing(ed, key, path, at_end, results):
    warm(path)
    results.setdefault("state:type:" + key, []).append(machine.state())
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
