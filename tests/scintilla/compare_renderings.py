#!/usr/bin/env python3
"""Runs render_lines built against upstream Scintilla and against ours, each
on a display of its own, and checks that they agree: the same x and y for
every character they list, and the same pixels in every view, and that ours
leaves no pixel unpainted.

Views of lines that upstream does not show as written ("rtl-" after the
face: a line that begins with right-to-left text, a long line of it, a
selection in it) are checked for what they must be instead. Upstream places
the characters of a line at the visual positions that Qt gives for the line
as one paragraph: where the line begins and ends with Latin letters ("bidi-"
views, compared with upstream's like any other) those are where the glyphs
are drawn, and ours are the same. A line that begins with right-to-left text
upstream lays out from its right end, outside the view; ours draws it as a
left-to-right paragraph, in which the text is where it is between Latin
letters, so its carets must be those of upstream's "bidi-" view, less the
width of what comes before the text there. In every such view: the line shows
ink; a click inside a character (whose neighbours share its direction, so
that the carets on either side are its edges) finds it, and a click near
either edge finds the caret position there; the selection's colour lies in
every column that shows a selected character and in no other; and a
selection drawn in the colours of unselected text leaves the picture as it
was without one, so that parting a word never changes its shape.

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


def places(folder, kind="rtl"):
    """Each view's characters, if it is of the kind: (position, x, y) in order."""
    views = collections.defaultdict(list)
    for line in read_lines(folder, "positions.txt"):
        view, position, x, y = line.split()
        if ("-%s-" % kind) in view:
            views[view].append((int(position), int(x), int(y)))
    return views


def by_line(characters):
    """The view's characters, line by line: lists of (position, x)."""
    rows = collections.OrderedDict()
    for position, x, y in characters:
        rows.setdefault(y, []).append((position, x))
    return list(rows.values())


def check_carets(upstream, patched):
    """The carets of lines that begin with right-to-left text, against
    upstream's for the same text between Latin letters ("a " before it)."""
    failures = []
    ours = places(patched)
    theirs = places(upstream, "bidi")
    for view in (name for name in ours if name.endswith("-rtl-lines")):
        between = view.replace("-rtl-lines", "-bidi-caret-hebrew")
        for number, (mine, upstreams) in enumerate(zip(by_line(ours[view]), by_line(theirs[between]))):
            start, end = mine[0][0], mine[-1][0]
            left = min(x for _, x in mine)
            first = upstreams[0][0] + 2
            expected = dict(upstreams)
            for position, x in mine:
                if not start < position < end:
                    continue
                want = expected[first + position - start] - expected[first] + left
                if abs(x - want) > 1:
                    failures.append("%s: line %d: the caret at %d is at x %d, not %d as between "
                                    "Latin letters" % (view, number + 1, position, x, want))
    return failures


def check_hits(patched):
    """Clicks inside characters whose neighbours share their direction."""
    failures = []
    views = collections.defaultdict(dict)
    for line in read_lines(patched, "hits.txt"):
        view, position, direction, x, next_x, near_start, hit, near_end = line.split()
        views[view][int(position)] = (direction, int(x), int(next_x), int(near_start), int(hit),
                                      int(near_end))
    for view, characters in sorted(views.items()):
        listed = sorted(characters)
        after = dict(zip(listed, listed[1:]))
        before = {following: position for position, following in after.items()}
        for position, (direction, x, next_x, near_start, hit, near_end) in sorted(characters.items()):
            following = after.get(position)
            if direction not in "RL" or position not in before or following is None or \
                    characters[before[position]][0] != direction or \
                    characters[following][0] != direction or characters[position][2] != \
                    characters[following][1]:
                continue
            if hit != position:
                failures.append("%s: a click between x %d and %d finds %d, not %d" %
                                (view, x, next_x, hit, position))
            if near_start != position or near_end != following:
                failures.append("%s: clicks near x %d and %d find %d and %d, not %d and %d" %
                                (view, x, next_x, near_start, near_end, position, following))
    return failures


def check_right_to_left(upstream, patched):
    failures = check_carets(upstream, patched) + check_hits(patched)
    views = places(patched)
    for view, characters in sorted(views.items()):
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
    failures += check_selection_colour(upstream, patched)
    for view in (name for name in views if name.endswith("-rtl-lines-parted")):
        whole = view.replace("-parted", "")
        if read_ppm(os.path.join(patched, view + ".ppm")) != \
                read_ppm(os.path.join(patched, whole + ".ppm")):
            failures.append("%s: a selection drawn in the colours of text changes the "
                            "picture of %s" % (view, whole))
    return failures


def check_selection_colour(upstream, patched):
    """In each selection's line, the selection's colour in every column that
    shows a selected character and in none that shows another; columns next
    to where one character's place ends and another's begins are passed
    over. A selection inside a word between Latin letters lies between
    upstream's carets at its ends."""
    failures = []
    theirs = places(upstream, "bidi")
    owners = {}
    for line in read_lines(patched, "columns.txt"):
        view, *columns = line.split()
        owners[view] = [int(column) for column in columns]
    for line in read_lines(patched, "selections.txt"):
        view, start, end, y = line.split()
        if view.endswith("-parted"):
            continue  # drawn in the colours of unselected text
        start, end, y = int(start), int(end), int(y)
        shown = owners[view]
        width, height, pixels = read_ppm(os.path.join(patched, view + ".ppm"))
        if view.endswith("-rtl-between-selected"):
            carets = {position: x for position, x, _ in
                      theirs[view.replace("-rtl-between-selected", "-bidi-caret-hebrew")]}
            left, right = sorted((carets[start], carets[end]))
            failures += check_columns(view, pixels, width, height, y, left, right)
        for column in range(1, min(width, len(shown)) - 1):
            owner = shown[column]
            if owner < 0 or shown[column - 1] != owner or shown[column + 1] != owner:
                continue
            selected = any(pixels[3 * (row * width + column):3 * (row * width + column) + 3] ==
                           SELECTION for row in range(y + 2, min(y + 14, height)))
            inside = start <= owner < end
            if selected != inside:
                failures.append("%s: column %d shows character %d, %s the selection (%d to %d), "
                                "but %s its colour" %
                                (view, column, owner, "inside" if inside else "outside",
                                 start, end, "lacks" if inside else "has"))
                break
    return failures


def check_columns(view, pixels, width, height, y, left, right):
    """The selection's colour in the line at y from left to right and nowhere
    else in it."""
    for column in range(width):
        selected = any(pixels[3 * (row * width + column):3 * (row * width + column) + 3] ==
                       SELECTION for row in range(y + 2, min(y + 14, height)))
        if (left + 1 <= column < right - 1 and not selected) or \
                ((column < left - 1 or column >= right + 1) and selected):
            return ["%s: column %d %s the selection's colour, which lies between x %d and %d "
                    "upstream" % (view, column, "has" if selected else "lacks", left, right)]
    return []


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
        own_failures = unpainted(patched) + check_right_to_left(upstream, patched)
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
