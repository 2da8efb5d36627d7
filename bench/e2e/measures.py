"""What the bench reads of the editors' processes (CPU time, memory, their
children) and how a measurement may end instead: past the cap (Capped) or
failed (Failed)."""

import os

CAP = 120.0
# An editor past this much resident memory is stopped: several of them at
# once on the largest files would exhaust the machine's.
MEMORY_CAP_KB = 4_000_000
IDLE_WINDOW = 0.3
IDLE_SLACK = 0.015
# How often the CPU times are read while waiting for quiet: a figure is a
# sample's moment, so this is its resolution (a 0.1 s open's runs differ by
# a few ms, which 10 ms samples would round to whole steps).
SAMPLE = 0.002


class Capped(Exception):
    pass


class MemoryCapped(Capped):
    pass


class Failed(Exception):
    pass


class ThreadTimes:
    """Run time of all of a process's threads, in seconds, counting those
    that have ended at what they had when last seen: a sum of the living
    ones alone would drop when a thread ends, and a busy process with
    short-lived threads would pass for a quiet one. (The process's own
    total counts ended threads too, but only in 10 ms ticks.)"""

    def __init__(self):
        self.seen = {}  # (pid, tid) -> nanoseconds

    def __call__(self, pid):
        try:
            tids = os.listdir("/proc/%d/task" % pid)
        except OSError:
            return None
        for tid in tids:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    self.seen[(pid, tid)] = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return sum(ns for (owner, _), ns in self.seen.items() if owner == pid) / 1e9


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
