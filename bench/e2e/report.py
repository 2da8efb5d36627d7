#!/usr/bin/env python3
"""Turns the runner's JSON files into the Markdown table and the chart.

  report.py RESULTS_FOLDER TABLE.md CHART.png

Each cell is the median of the runs with the range of the runs in brackets
and their spread (the slowest over the fastest); the ratio after a measure
divides the editor's median by Ruvo's on the same system (the Linux build
for Linux peers, the exe under Wine for Wine's notepad). A run that hit the
cap shows as "> 120 s". Above the table: the machine's huge page mode, the
face Ruvo draws in, and its state at the start and the end; below it, each
of Ruvo's runs with the machine's state at its start, and the opens of
--repeat in order, and the keys typed in turn (turns.py).
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import machine  # noqa: E402

ORDER = ["ruvo", "featherpad", "l3afpad", "mousepad", "geany", "ruvo-wine", "wine-notepad"]
CAP = 120.0

ROWS = [
    # key, label, kind
    ("startup", "start-up to mapped window", "s"),
    ("rss_kb", "memory 2 s after start (VmRSS)", "kb"),
    ("idle_unfocused", "CPU over 10 s idle, not focused", "cpu"),
    ("idle_caret", "CPU over 10 s idle, caret in editor", "cpu"),
    ("open:10MB", "open 10 MB ASCII lines", "s"),
    ("peak:10MB", "peak memory, 10 MB", "kb"),
    ("open:100MB", "open 100 MB ASCII lines", "s"),
    ("peak:100MB", "peak memory, 100 MB", "kb"),
    ("open:100MB-utf8", "open 100 MB mixed UTF-8", "s"),
    ("peak:100MB-utf8", "peak memory, 100 MB UTF-8", "kb"),
    ("open:10MB-line", "open 10 MB single line", "s"),
    ("peak:10MB-line", "peak memory, 10 MB line", "kb"),
    ("open:100MB-line", "open 100 MB single line", "s"),
    ("peak:100MB-line", "peak memory, 100 MB line", "kb"),
    ("open:1GB", "open 1 GB ASCII lines", "s"),
    ("peak:1GB", "peak memory, 1 GB", "kb"),
    ("save", "save 100 MB", "s"),
    ("type:64MB", "key to screen, end of 64 MB text", "ms"),
    ("type:1MB-line", "key to screen, 1 MB single line", "ms"),
    ("type:10MB-line-end", "key to screen, end of 10 MB single line", "ms"),
    ("type:1MB-cjk-line", "key to screen, 1 MB single line of CJK", "ms"),
    ("type:100MB-line", "key to screen, 100 MB single line", "ms"),
]


def fmt(value, kind):
    if kind == "s":
        return "%.2f s" % value if value < 10 else "%.1f s" % value
    if kind == "ms":
        return "%.1f ms" % (value * 1000)
    if kind == "cpu":
        return "%.1f ms" % (value * 1000)
    return "%.0f MB" % (value / 1000)


def cell(values, kind):
    """(text, median or None)."""
    if not values:
        return "n/a", None
    if any(v == "slow" for v in values):
        return "not there in 120 s", None
    if any(v == "memory" for v in values):
        return "stopped past 4 GB", None
    failed = sum(1 for v in values if v == "fail")
    if failed:
        rest = [v for v in values if isinstance(v, (int, float))]
        if not rest:
            return "failed", None
        text, med = cell(rest, kind)
        return "%s, %d of %d runs failed" % (text, failed, len(values)), med
    if any(v is None for v in values):
        return ("> 120 s" if kind == "s" else "> 10 s" if kind == "ms" else "n/a"), None
    med = statistics.median(values)
    if len(values) == 1:
        return fmt(med, kind), med
    spread = ", ×%.2f" % (max(values) / min(values)) if kind in ("s", "ms") and min(values) > 0 else ""
    return "%s (%s–%s%s)" % (fmt(med, kind), fmt(min(values), kind), fmt(max(values), kind), spread), med


def main():
    folder, table_path, chart_path = sys.argv[1:4]
    data = {}
    for key in ORDER:
        path = os.path.join(folder, key + ".json")
        if os.path.exists(path):
            with open(path) as f:
                data[key] = json.load(f)
    keys = [k for k in ORDER if k in data]
    lines = ["| | " + " | ".join(data[k]["name"] for k in keys) + " |",
             "|---|" + "---|" * len(keys)]
    medians = {}
    for row, label, kind in ROWS:
        cells = []
        for k in keys:
            text, med = cell(data[k].get(row), kind)
            medians[(row, k)] = med
            base = "ruvo-wine" if k == "wine-notepad" else "ruvo"
            ref = medians.get((row, base))
            if k not in ("ruvo", "ruvo-wine") and med is not None and ref:
                ratio = med / ref
                text += " ×%.2f" % ratio if ratio < 1 else " ×%.1f" % ratio if ratio < 100 else " ×%.0f" % ratio
            elif k not in ("ruvo", "ruvo-wine") and text == "> 120 s" and ref:
                text += " ×>%.0f" % (CAP / ref)
            cells.append(text)
        lines.append("| %s | %s |" % (label, " | ".join(cells)))
    runs = max((len(v) for d in data.values() for v in d.values() if isinstance(v, list)), default=0)
    table = "\n".join(header(folder) + [""] + lines + runs_of_ruvo(data) + repeats(data) + turns(folder, data)) + "\n"
    with open(table_path, "w") as f:
        f.write(table)
    print(table)
    print("(up to %d runs per cell)" % runs)
    chart(data, keys, chart_path)


def header(folder):
    try:
        with open(os.path.join(folder, "machine.json")) as f:
            info = json.load(f)
    except (OSError, ValueError):
        return []
    out = ["Machine: %s processors, transparent huge pages %s (defrag %s); Ruvo's face %s." % (
        info.get("nproc", "?"), info.get("thp", "?"), info.get("thp_defrag", "?"), info.get("program_face", "?"))]
    for when in ("start", "end"):
        if when in info:
            out.append("At the %s: %s." % (when, machine.describe(info[when])))
    return out


def runs_of_ruvo(data):
    """Each run of Ruvo's open and typing figures, with the machine's state
    at its start."""
    out = []
    for key in ("ruvo", "ruvo-wine"):
        results = data.get(key)
        if not results:
            continue
        lines = []
        for row, label, kind in ROWS:
            phase = "open" if row.startswith(("open:", "peak:")) else "type" if row.startswith("type:") else None
            if phase is None or row.startswith("peak:"):
                continue
            values = results.get(row) or []
            states = results.get("state:%s:%s" % (phase, row.split(":", 1)[1])) or []
            if not values:
                continue
            runs = []
            for value, st in zip(values, states):
                text = fmt(value, kind) if isinstance(value, (int, float)) else str(value)
                runs.append("%s (%s)" % (text, machine.describe(st)))
            lines.append("| %s | %s |" % (label, "; ".join(runs)))
        if lines:
            out += ["", "%s, each run and the machine at its start:" % results["name"], "",
                    "| | runs |", "|---|---|"] + lines
    return out


def repeats(data):
    """The opens of --repeat, in order, in each run's process."""
    out = []
    for key in ("ruvo", "ruvo-wine"):
        results = data.get(key) or {}
        lines = []
        for row, label, kind in ROWS:
            if not row.startswith("open:"):
                continue
            fkey = row.split(":", 1)[1]
            runs = results.get("repeat:" + fkey)
            if not runs:
                continue
            states = results.get("state:repeat:" + fkey) or []
            cells = []
            for opens, st in zip(runs, states):
                shown = [fmt(t, kind) if isinstance(t, (int, float)) else "> 120 s" if t is None else str(t)
                         for t in opens]
                cells.append("%s (%s)" % (", ".join(shown), machine.describe(st)))
            lines.append("| %s | %s |" % (label, "; ".join(cells)))
        if lines:
            out += ["", "%s, the same file opened in turn in one process (one run a cell):" % results["name"], "",
                    "| | opens in order |", "|---|---|"] + lines
    return out


def turns(folder, data):
    """The keys typed in turn at the end of the 64 MB text: each editor's
    median over every key, its rounds' medians, and the rounds Ruvo led."""
    try:
        with open(os.path.join(folder, "turns.json")) as f:
            info = json.load(f)
    except (OSError, ValueError):
        return []
    rounds = info["rounds"]

    def median(values):
        good = [v for v in values if isinstance(v, (int, float))]
        return statistics.median(good) if good else None

    per_round = {k: [median(r) for r in rounds[k]] for k in info["editors"]}
    lines = []
    for k in info["editors"]:
        every = [v for r in rounds[k] for v in r]
        timeouts = sum(1 for v in every if v is None)
        overall = median(every)
        shown = [fmt(m, "ms") if m is not None else "timeout" for m in per_round[k]]
        text = fmt(overall, "ms") if overall is not None else "n/a"
        if k != "ruvo":
            led = sum(1 for a, b in zip(per_round["ruvo"], per_round[k])
                      if a is not None and b is not None and a < b)
            text += "; Ruvo faster in %d of %d rounds" % (led, len(per_round[k]))
        if timeouts:
            text += "; %d keys timed out" % timeouts
        name = (data.get(k) or {}).get("name", k)
        lines.append("| %s | %s | %s |" % (name, text, ", ".join(shown)))
    first = rounds[info["editors"][0]]
    keys = len(first[0]) if first else 0
    return ["", "Key to screen at the end of the 64 MB text, the editors open together and typed into in turn "
            "(%d keys a turn, M and Backspace; the machine at the start: %s):"
            % (keys, machine.describe(info["state"])),
            "", "| | median of every key | each round's median |", "|---|---|---|"] + lines


def chart(data, keys, path):
    """Two bar panels: open times (log scale, capped runs at the cap) and
    peak memory, per file and editor."""
    files = [("10MB", "10 MB"), ("100MB", "100 MB"), ("100MB-utf8", "100 MB UTF-8"),
             ("10MB-line", "10 MB line"), ("100MB-line", "100 MB line"), ("1GB", "1 GB")]
    if not any(data[k].get("open:" + fkey) for k in keys for fkey, _ in files):
        print("no opens to chart (a run of --repeat or without the open phase)")
        return

    def open_cell(vals):
        good = [v for v in vals if isinstance(v, (int, float))]
        # Failed runs are left out; an editor with no good run has no bar.
        if any(v is None or v == "memory" for v in vals):
            return "%.3f" % CAP
        return "%.3f" % statistics.median(good) if good else "nan"

    def memory_cell(vals):
        good = [v for v in vals if isinstance(v, (int, float))]
        return "%.1f" % (statistics.median(good) / 1000) if good else "nan"

    def write_panel(panel, prefix, cell):
        with open(panel, "w") as f:
            f.write("file " + " ".join('"%s"' % data[k]["name"] for k in keys) + "\n")
            for fkey, label in files:
                row = ['"%s"' % label] + [cell(data[k].get(prefix + fkey) or []) for k in keys]
                f.write(" ".join(row) + "\n")

    with tempfile.TemporaryDirectory() as tmp:
        dat = os.path.join(tmp, "open.dat")
        write_panel(dat, "open:", open_cell)
        mem = os.path.join(tmp, "mem.dat")
        write_panel(mem, "peak:", memory_cell)
        n = len(keys)

        def plots(name):
            return ", ".join("'%s' using %d:xtic(1) title columnheader(%d)" % (name, i + 2, i + 2)
                             for i in range(n))

        script = """
set terminal pngcairo size 1200,900 font 'DejaVu Sans,10'
set output '{out}'
set multiplot layout 2,1 title '{title}'
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set key outside right top vertical
set grid ytics
set logscale y
set yrange [0.01:200]
set ylabel 'seconds to text shown and idle (log)'
plot {open}
unset logscale y
set yrange [0:*]
set ylabel 'peak memory, MB (VmHWM)'
plot {mem}
unset multiplot
""".format(out=path, open=plots(dat), mem=plots(mem),
           title="Opening files: Ruvo and peers (medians; runs stopped at 120 s or 4 GB drawn at 120 s, "
                 "failed runs left out)")
        subprocess.run(["gnuplot"], input=script.encode(), check=True)


if __name__ == "__main__":
    main()
