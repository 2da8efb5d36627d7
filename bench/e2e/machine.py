"""The machine's state, so that a run shows whether it was a fair one: the
transparent huge page mode, and at a run's start the load and the free and
cached memory (fresh memory costs more when little is free, and huge pages
cost more or less depending on what the system, or a virtual machine's
host, still holds; see docs/performance.md)."""

import json
import os
import subprocess


def _read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return None


def _chosen(setting):
    """The bracketed choice of a sysfs setting such as "always [madvise] never"."""
    if setting and "[" in setting:
        return setting.split("[", 1)[1].split("]", 1)[0]
    return setting or "n/a"


def huge_pages():
    base = "/sys/kernel/mm/transparent_hugepage/"
    return {"thp": _chosen(_read(base + "enabled")), "thp_defrag": _chosen(_read(base + "defrag"))}


def state():
    """Load average over a minute and memory in MB, now."""
    memory = {}
    for line in (_read("/proc/meminfo") or "").splitlines():
        name, _, value = line.partition(":")
        if value.strip().endswith("kB"):
            memory[name] = int(value.split()[0]) // 1024
    load = (_read("/proc/loadavg") or "0").split()[0]
    return {"load": float(load), "free_mb": memory.get("MemFree"), "cached_mb": memory.get("Cached"),
            "available_mb": memory.get("MemAvailable")}


def _fc(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True, timeout=10).stdout
    except (OSError, subprocess.SubprocessError):
        return ""


def program_face():
    """The face Ruvo draws its text in on Linux: the one it asks for where
    installed, else Comic Neue where installed (the kit puts it in its
    place), else fontconfig's nearest match."""
    families = {name.strip().lower() for line in _fc(["fc-list", ":", "family"]).splitlines()
                for name in line.split(",")}
    for family in ("Comic Sans MS", "Comic Neue"):
        if family.lower() in families:
            return family
    return _fc(["fc-match", "-f", "%{family[0]}", "Comic Sans MS"]).strip() or "n/a"


def describe(s):
    return "load %.2f, free %.1f GB, cached %.1f GB" % (s["load"], (s["free_mb"] or 0) / 1024,
                                                        (s["cached_mb"] or 0) / 1024)


def at_start(results_folder):
    """Written once, before the first editor runs."""
    info = dict(huge_pages())
    info["start"] = state()
    info["program_face"] = program_face()
    info["nproc"] = os.cpu_count()
    with open(os.path.join(results_folder, "machine.json"), "w") as f:
        json.dump(info, f, indent=1)
    return info


def at_end(results_folder):
    """The state once every editor has run, beside the one at the start."""
    path = os.path.join(results_folder, "machine.json")
    try:
        with open(path) as f:
            info = json.load(f)
    except (OSError, ValueError):
        info = {}
    info["end"] = state()
    with open(path, "w") as f:
        json.dump(info, f, indent=1)
