#!/usr/bin/env python3
"""Runs render_lines built against upstream Scintilla and against ours, each
on a display of its own, and checks that they agree: the same x and y for
every character they list, and the same pixels in every view.

  compare_renderings.py --xvfb ON_XVFB UPSTREAM PATCHED
"""

import argparse
import os
import subprocess
import sys
import tempfile


def render(xvfb, binary, folder):
    result = subprocess.run([xvfb, binary, folder], capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        sys.exit("%s ended with %d:\n%s%s" % (os.path.basename(binary), result.returncode,
                                              result.stdout, result.stderr))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # P6, width, height, maximum value, one whitespace byte, then the pixels.
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6":
        raise ValueError("%s is no binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][-3 * width * height:]


def compare_positions(upstream, patched):
    with open(os.path.join(upstream, "positions.txt")) as f:
        expected = f.read().splitlines()
    with open(os.path.join(patched, "positions.txt")) as f:
        actual = f.read().splitlines()
    failures = []
    for number, (want, got) in enumerate(zip(expected, actual)):
        if want != got:
            failures.append("line %d: upstream '%s', ours '%s'" % (number + 1, want, got))
    if len(expected) != len(actual):
        failures.append("upstream lists %d places, ours %d" % (len(expected), len(actual)))
    return failures, len(expected)


def compare_pictures(upstream, patched):
    failures = []
    views = sorted(name for name in os.listdir(upstream) if name.endswith(".ppm"))
    for view in views:
        mine = os.path.join(patched, view)
        if not os.path.exists(mine):
            failures.append("%s: ours has no picture" % view)
            continue
        width, height, want = read_ppm(os.path.join(upstream, view))
        size, got = read_ppm(mine)[:2], read_ppm(mine)[2]
        if size != (width, height):
            failures.append("%s: upstream %dx%d, ours %dx%d" % ((view, width, height) + size))
            continue
        if want != got:
            differing = [i // 3 for i in range(0, len(want), 3) if want[i:i + 3] != got[i:i + 3]]
            first = differing[0]
            failures.append("%s: %d pixels differ, the first at x %d, y %d" %
                            (view, len(differing), first % width, first // width))
    return failures, len(views)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("upstream")
    parser.add_argument("patched")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="scintilla-renderings-") as folder:
        upstream = os.path.join(folder, "upstream")
        patched = os.path.join(folder, "patched")
        os.mkdir(upstream)
        os.mkdir(patched)
        render(args.xvfb, args.upstream, upstream)
        render(args.xvfb, args.patched, patched)
        position_failures, places = compare_positions(upstream, patched)
        picture_failures, views = compare_pictures(upstream, patched)
    for failure in (position_failures[:20] + picture_failures):
        print(failure)
    if position_failures or picture_failures:
        return 1
    print("%d places and %d pictures are the same as upstream's" % (places, views))
    return 0


if __name__ == "__main__":
    sys.exit(main())
