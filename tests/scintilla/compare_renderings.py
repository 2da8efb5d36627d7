#!/usr/bin/env python3
"""Runs render_lines built against upstream Scintilla and against ours, each
on a display of its own, and checks that they agree: the same x and y for
every character they list, and the same pixels in every view, and that ours
leaves no pixel unpainted.

Views of right-to-left text ("rtl-" after the face) differ from upstream's
by design: upstream places such characters at visual positions that run
backwards, so that a line of only Hebrew or Arabic shows nothing, while ours
places them in logical order. Those are checked for what they must be: in
each line, every character right of the one before; a click in the middle of
a character finds that character; the line shows ink; the selection's colour
lies under the selected characters and nowhere else; and a selection drawn
in the colours of unselected text leaves the picture as it was without one,
so that parting a word never changes its shape.

  compare_renderings.py --xvfb ON_XVFB UPSTREAM PATCHED
"""

import argparse
import collections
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


UNPAINTED = b"\xff\x00\xff"
SELECTION = b"\x2b\x5a\x9c"
WHITE = b"\xff\xff\xff"


def right_to_left(view):
    return "-rtl-" in view


def read_lines(folder, name):
    with open(os.path.join(folder, name)) as f:
        return f.read().splitlines()


def compare_positions(upstream, patched):
    expected = [line for line in read_lines(upstream, "positions.txt")
                if not right_to_left(line.split()[0])]
    actual = [line for line in read_lines(patched, "positions.txt")
              if not right_to_left(line.split()[0])]
    failures = []
    for number, (want, got) in enumerate(zip(expected, actual)):
        if want != got:
            failures.append("line %d: upstream '%s', ours '%s'" % (number + 1, want, got))
    if len(expected) != len(actual):
        failures.append("upstream lists %d places, ours %d" % (len(expected), len(actual)))
    return failures, len(expected)


def compare_pictures(upstream, patched):
    failures = []
    views = sorted(name for name in os.listdir(upstream)
                   if name.endswith(".ppm") and not right_to_left(name))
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


def unpainted(patched):
    failures = []
    for view in sorted(name for name in os.listdir(patched) if name.endswith(".ppm")):
        width, _, pixels = read_ppm(os.path.join(patched, view))
        left = [i // 3 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == UNPAINTED]
        if left:
            failures.append("%s: %d pixels never painted, the first at x %d, y %d" %
                            (view, len(left), left[0] % width, left[0] // width))
    return failures


def places(patched):
    """Each right-to-left view's characters: (position, x, y) in order."""
    views = collections.defaultdict(list)
    for line in read_lines(patched, "positions.txt"):
        view, position, x, y = line.split()
        if right_to_left(view):
            views[view].append((int(position), int(x), int(y)))
    return views


def check_right_to_left(patched):
    failures = []
    views = places(patched)
    for view, characters in sorted(views.items()):
        for (position, x, y), (_, next_x, next_y) in zip(characters, characters[1:]):
            if next_y == y and next_x < x:
                failures.append("%s: the character after %d is left of it (%d < %d)" %
                                (view, position, next_x, x))
        width, height, pixels = read_ppm(os.path.join(patched, view + ".ppm"))
        rows = collections.defaultdict(list)
        for _, x, y in characters:
            rows[y].append(x)
        for y, xs in sorted(rows.items()):
            if not 0 <= y < height or max(xs) <= max(min(xs), 0):
                continue
            ink = sum(1 for row in range(y, min(y + 12, height))
                      for column in range(max(min(xs), 0), min(max(xs), width))
                      if pixels[3 * (row * width + column):3 * (row * width + column) + 3]
                      not in (WHITE, SELECTION))
            if ink < 20:
                failures.append("%s: the line at y %d shows no text" % (view, y))
    for line in read_lines(patched, "hits.txt"):
        view, position, left, right, hit = line.split()
        if hit != position:
            failures.append("%s: a click between x %s and %s finds %s, not %s" %
                            (view, left, right, hit, position))
    for view in (name for name in views if name.endswith("-rtl-lines-selected")):
        failures += check_selection_colour(patched, view, views[view])
    for view in (name for name in views if name.endswith("-rtl-lines-parted")):
        whole = view.replace("-parted", "")
        if read_ppm(os.path.join(patched, view + ".ppm")) != \
                read_ppm(os.path.join(patched, whole + ".ppm")):
            failures.append("%s: a selection drawn in the colours of text changes the "
                            "picture of %s" % (view, whole))
    return failures


def check_selection_colour(patched, view, characters):
    """In the selected line, the selection's colour in every column between
    the selection's ends and in none outside them."""
    with open(os.path.join(patched, "selection.txt")) as f:
        start, end = (int(field) for field in f.read().split())
    ends = [(x, y) for position, x, y in characters if position in (start, end)]
    if len(ends) != 2 or ends[0][1] != ends[1][1]:
        return ["%s: the selection's ends are not listed on one line" % view]
    (left, y), (right, _) = ends
    width, height, pixels = read_ppm(os.path.join(patched, view + ".ppm"))
    failures = []
    for column in range(0, width):
        selected = any(pixels[3 * (row * width + column):3 * (row * width + column) + 3] ==
                       SELECTION for row in range(y + 2, min(y + 14, height)))
        inside = left + 1 <= column < right - 1
        outside = column < left - 1 or column >= right + 1
        if (inside and not selected) or (outside and selected):
            failures.append("%s: column %d is %s the selection (%d to %d) but %s its colour" %
                            (view, column, "inside" if inside else "outside", left, right,
                             "lacks" if inside else "has"))
            break
    return failures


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
        position_failures, compared = compare_positions(upstream, patched)
        picture_failures, views = compare_pictures(upstream, patched)
        own_failures = unpainted(patched) + check_right_to_left(patched)
        right_to_left_views = len(places(patched))
        upstream_unpainted = len(unpainted(upstream))
    for failure in (position_failures[:20] + picture_failures + own_failures[:20]):
        print(failure)
    if position_failures or picture_failures or own_failures:
        return 1
    print("%d places and %d pictures are the same as upstream's; %d views of right-to-left "
          "text are as they must be; no view leaves a pixel unpainted (upstream's: %d do)" %
          (compared, views, right_to_left_views, upstream_unpainted))
    return 0


if __name__ == "__main__":
    sys.exit(main())
