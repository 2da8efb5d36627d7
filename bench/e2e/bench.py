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
             of a 64 MB text and of a 10 MB single line, and at the start
             of a 1 MB single line, a 1 MB single line of CJK text and a
             100 MB single line, Ruvo in its own face (Comic Neue where the
             face it asks for is not installed)
  turns      after every editor's runs: Ruvo and the peers whose key at
             the end of the 64 MB text came within twice Ruvo's, held
             open on it together and typed into in turn (turns.py)
  repeat     with --repeat N, Ruvo opens each file N times in one process,
             each open replacing the text of the one before (peers, which
             take their file when started, are left out)

Each run notes the machine's load and free and cached memory at its start,
and the results the transparent huge page mode.

"Idle again" means the CPU time of the editor, of the X server (which draws
what the editor sends) and of wineserver under Wine grew by at most
IDLE_SLACK over IDLE_WINDOW; the figure is the moment that quiet stretch
began. CPU time is the sum of every thread's run time (schedstat), in
nanoseconds, a thread that has ended counting with what it had when last
seen.

Results go to a JSON file; report.py turns them into the table.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import machine
from display import Display
from documents import make_files
from editors import Ruvo, editors
from measures import Capped, Failed
from phases import phase_open, phase_repeat, phase_startup, phase_typing
from turns import phase_turns

DISPLAY_LOCK = threading.Lock()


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
        if args.repeat and ed.takes_path and "open" in phases:
            log("repeat: Ruvo only; opens left out")
        for fkey in ("10MB", "100MB", "100MB-utf8", "10MB-line", "100MB-line", "1GB"):
            if "open" not in phases or fkey not in args.files.split(","):
                continue
            if args.repeat:
                if ed.takes_path:
                    continue
                for run in range(args.runs):
                    try:
                        phase_repeat(ed, fkey, files[fkey], args.repeat, results)
                        log("repeat %s run %d: %s" % (fkey, run + 1, ", ".join(
                            "%.2f s" % t for t in results["repeat:" + fkey][-1])))
                    except Capped:
                        log("repeat %s: over the cap" % fkey)
                        break
                    except Failed as e:
                        log("repeat %s: %s" % (fkey, e))
                        results.setdefault("repeat:" + fkey, []).append(["fail"])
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
        for tkey, fkey, at_end in (("64MB", "64MB", True), ("1MB-line", "1MB-line", False),
                                   ("10MB-line-end", "10MB-line", True),
                                   ("1MB-cjk-line", "1MB-cjk-line", False),
                                   ("100MB-line", "100MB-line", False)):
            if tkey not in args.typing.split(","):
                continue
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
    ap.add_argument("--phases", default="startup,open,save,typing,turns")
    ap.add_argument("--wineprefix-base", default=None)
    ap.add_argument("--files", default="10MB,100MB,100MB-utf8,10MB-line,100MB-line,1GB",
                    help="which files to open")
    ap.add_argument("--typing", default="64MB,1MB-line,10MB-line-end,1MB-cjk-line,100MB-line",
                    help="which texts to type into")
    ap.add_argument("--repeat", type=int, default=0,
                    help="open each file this many times in one process (Ruvo only), instead of once per process")
    args = ap.parse_args()
    args.work = tempfile.mkdtemp(prefix="ruvo-e2e-", dir=args.work)
    try:
        print("generating files in a temp folder...", flush=True)
        files = make_files(args.work)
        keys = args.only.split(",")
        os.makedirs(args.out, exist_ok=True)
        machine.at_start(args.out)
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
        if "turns" in args.phases.split(",") and "64MB" in args.typing.split(","):
            try:
                phase_turns(args, files, args.out, keys, lambda msg: print("[turns] " + msg, flush=True))
            except Exception as e:  # the editors' own figures still make the table
                print("[turns] failed: %r" % e, flush=True)
        machine.at_end(args.out)
    finally:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
