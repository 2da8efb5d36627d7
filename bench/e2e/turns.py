"""Keys typed in turn: the editors whose key at the end of the 64 MB text
came close to Ruvo's in their own runs are held open on it together, each
on its display, and typed into one after the other, round by round. A run
of its own meets the machine as it is at that time; in turn, every editor
meets the same machine within seconds, so that a small lead or lag shows
rather than the drift between runs.

Each turn types M five times and Backspace five times, so the line keeps
its width; the editors' order rotates from round to round."""

import json
import os
import statistics
import tempfile
import time

import machine
from display import Display
from documents import warm
from editors import editors

ROUNDS = 12
KEYS = 5  # of M, then as many of Backspace, in each turn
CLOSE = 2.0  # a peer types in turn when its key took at most this many times Ruvo's


def close_peers(out_folder, keys):
    """Ruvo and the Linux peers whose median key at the end of the 64 MB
    text was within CLOSE times Ruvo's."""
    def median(key):
        try:
            with open(os.path.join(out_folder, key + ".json")) as f:
                runs = json.load(f).get("type:64MB") or []
        except (OSError, ValueError):
            return None
        good = [v for v in runs if isinstance(v, (int, float))]
        return statistics.median(good) if good and len(good) == len(runs) else None

    ours = median("ruvo")
    if "ruvo" not in keys or ours is None:
        return []
    peers = [k for k in keys if k not in ("ruvo", "ruvo-wine", "wine-notepad")
             and (median(k) or float("inf")) <= CLOSE * ours]
    return ["ruvo"] + peers if peers else []


def phase_turns(args, files, out_folder, keys, log):
    chosen = close_peers(out_folder, keys)
    if not chosen:
        log("turns: no peer came within ×%.0f of Ruvo's key at the end of the 64 MB text" % CLOSE)
        return
    path = files["64MB"]
    work = tempfile.mkdtemp(prefix="turns-", dir=args.work)
    held = []
    results = {"editors": chosen, "state": machine.state(), "rounds": {k: [] for k in chosen}}
    warm(path)  # once: every editor then opens it from the page cache
    try:
        for lane, key in enumerate(chosen):
            display = Display(work, args.xprobe)
            ed = editors(display, work, args, lane)[key]()
            held.append((key, ed, display))
            ed.open_file(path)
            ed.caret_to_end()
            ed.wait_idle(time.monotonic(), cap=60)
            ed.type_latency(1)  # the first change also marks the document modified
            ed.wait_idle(time.monotonic(), cap=60)
        for round_ in range(ROUNDS):
            shift = round_ % len(held)
            for key, ed, _ in held[shift:] + held[:shift]:
                ed.display.activate(ed.window)
                values = ed.type_latency(KEYS) + ed.type_latency(KEYS, keysym="BackSpace")
                results["rounds"][key].append(values)
            log("turns round %d: %s" % (round_ + 1, ", ".join(
                "%s %s" % (k, _median_text(results["rounds"][k][-1])) for k in chosen)))
    finally:
        for _, ed, display in held:
            ed.close()
            display.stop()
    with open(os.path.join(out_folder, "turns.json"), "w") as f:
        json.dump(results, f, indent=1)


def _median_text(values):
    good = [v for v in values if v is not None]
    return "%.2f ms" % (statistics.median(good) * 1000) if good else "timeout"
