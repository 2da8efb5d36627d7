#!/usr/bin/env python3
"""Draws Ruvo's icon and writes it as PNGs and one Windows .ico.

Usage: make_icons.py OUTDIR

OUTDIR receives 16.png, 20.png, 24.png, 32.png, 40.png, 48.png, 64.png and
256.png (RGBA) and ruvo.ico with the thirteen images the executable carries.
Only the standard library is used, and the output is the same byte for byte
on every run, so the build can regenerate it freely.
"""

import math
import os
import struct
import sys
import zlib

PNG_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)

# (size, bits per pixel, stored as PNG) in the order Windows expects to find
# them in icon group 1: legacy palette images first, then the 32-bit ones
# from largest to smallest.
ICO_IMAGES = (
    (32, 4, False),
    (16, 4, False),
    (48, 8, False),
    (32, 8, False),
    (16, 8, False),
    (256, 32, True),
    (64, 32, False),
    (48, 32, False),
    (40, 32, False),
    (32, 32, False),
    (24, 32, False),
    (20, 32, False),
    (16, 32, False),
)

# The zigzag's corners in a unit square (y grows downwards). The heights and
# spacing are a little uneven on purpose, so the stroke looks drawn by hand.
CORNERS = ((0.09, 0.31), (0.31, 0.77), (0.50, 0.25), (0.69, 0.76), (0.91, 0.22))

# How far each leg bows out of a straight line, as a fraction of its length.
BOWS = (0.06, -0.045, 0.05, -0.035)

# Colour along the stroke, from its first corner (0.0) to its last (1.0).
GRADIENT = (
    (0.00, (222, 36, 40)),
    (0.28, (246, 128, 16)),
    (0.52, (250, 204, 20)),
    (0.71, (240, 208, 40)),
    (0.755, (120, 170, 150)),
    (0.81, (36, 96, 228)),
    (1.00, (28, 72, 210)),
)

# The 16 standard VGA colours in the order of the Windows 16-colour palette.
VGA_PALETTE = (
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
)


def palette_256():
    """Eight levels of red and green, four of blue: 256 distinct colours.

    Index 0 is black, the colour that the AND mask's transparent pixels carry.
    """
    return tuple((r * 255 // 7, g * 255 // 7, b * 255 // 3)
                 for r in range(8) for g in range(8) for b in range(4))


PALETTE_256 = palette_256()


def centreline(steps_per_leg=24):
    """Points (x, y, t) along the stroke's middle, t its share of the length."""
    points = []
    for leg in range(len(CORNERS) - 1):
        (ax, ay), (bx, by) = CORNERS[leg], CORNERS[leg + 1]
        dx, dy = bx - ax, by - ay
        # A quadratic curve through a control point pushed off the leg's middle.
        cx = (ax + bx) / 2 - dy * BOWS[leg] * 2
        cy = (ay + by) / 2 + dx * BOWS[leg] * 2
        first = 0 if leg == 0 else 1
        for i in range(first, steps_per_leg + 1):
            u = i / steps_per_leg
            v = 1 - u
            points.append([v * v * ax + 2 * u * v * cx + u * u * bx,
                           v * v * ay + 2 * u * v * cy + u * u * by])
    lengths = [0.0]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.hypot(x1 - x0, y1 - y0))
    return [(x, y, s / lengths[-1]) for (x, y), s in zip(points, lengths)]


def half_width(t, size):
    """The stroke's half width in pixels at t: a pen that presses unevenly.

    Small icons get a relatively bolder stroke so that it stays legible.
    """
    base = max(0.072 * size, 1.3)
    wobble = 1.0 + 0.09 * math.sin(2 * math.pi * (1.3 * t + 0.15))
    return base * wobble * (1.0 - 0.10 * t)


def gradient(t):
    for (t0, c0), (t1, c1) in zip(GRADIENT, GRADIENT[1:]):
        if t <= t1:
            u = (t - t0) / (t1 - t0)
            return tuple(a + (b - a) * u for a, b in zip(c0, c1))
    return GRADIENT[-1][1]


def render(size):
    """The icon at size x size as rows of (r, g, b, a) tuples."""
    # Supersampling: at least 16 samples per pixel, more for the small sizes
    # whose edges carry most of the shape.
    ss = max(4, min(16, 512 // size))
    grid = size * ss
    far = float("inf")
    nearest = [far] * (grid * grid)
    along = [0.0] * (grid * grid)
    line = [(x * size, y * size, t, half_width(t, size)) for x, y, t in centreline()]
    for (ax, ay, ta, ra), (bx, by, tb, rb) in zip(line, line[1:]):
        dx, dy = bx - ax, by - ay
        span = dx * dx + dy * dy or 1e-12
        reach = max(ra, rb)
        i0 = max(0, int((min(ax, bx) - reach) * ss))
        i1 = min(grid - 1, int((max(ax, bx) + reach) * ss) + 1)
        j0 = max(0, int((min(ay, by) - reach) * ss))
        j1 = min(grid - 1, int((max(ay, by) + reach) * ss) + 1)
        for j in range(j0, j1 + 1):
            py = (j + 0.5) / ss
            row = j * grid
            for i in range(i0, i1 + 1):
                px = (i + 0.5) / ss
                h = ((px - ax) * dx + (py - ay) * dy) / span
                h = 0.0 if h < 0.0 else 1.0 if h > 1.0 else h
                ex = px - ax - h * dx
                ey = py - ay - h * dy
                # Distance outside the stroke's edge, negative inside.
                f = math.sqrt(ex * ex + ey * ey) - (ra + h * (rb - ra))
                k = row + i
                if f < nearest[k]:
                    nearest[k] = f
                    along[k] = ta + h * (tb - ta)

    # Small icons get firmer edges: fewer half-covered pixels, less blur.
    firm = 1.0 if size > 32 else 1.0 + (32 - size) / 40
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            acc = [0.0, 0.0, 0.0]
            for j in range(y * ss, (y + 1) * ss):
                base = j * grid
                for i in range(x * ss, (x + 1) * ss):
                    k = base + i
                    if nearest[k] < 0.0:
                        hits += 1
                        c = gradient(along[k])
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
            cover = min(1.0, max(0.0, 0.5 + (hits / (ss * ss) - 0.5) * firm))
            alpha = int(round(255 * cover))
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(v / hits)) for v in acc) + (alpha,))
        pixels.append(row)
    return pixels


def png_bytes(pixels):
    size = len(pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def nearest_index(palette, colour):
    r, g, b = colour[:3]
    best, best_d = 0, None
    for i, (pr, pg, pb) in enumerate(palette):
        d = (r - pr) ** 2 + (g - pg) ** 2 + (b - pb) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def padded(row_bytes):
    return row_bytes + b"\x00" * (-len(row_bytes) % 4)


def and_mask(pixels):
    """1 bit per pixel, set where the pixel is transparent, rows bottom-up."""
    rows = []
    for row in reversed(pixels):
        bits = bytearray((len(row) + 7) // 8)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(padded(bytes(bits)))
    return b"".join(rows)


def dib_bytes(pixels, bits):
    """An icon bitmap: header, palette, colour rows and AND mask, bottom-up."""
    size = len(pixels)
    if bits == 32:
        palette = b""
        rows = [bytes(v for r, g, b, a in row for v in (b, g, r, a)) for row in reversed(pixels)]
    else:
        colours = VGA_PALETTE if bits == 4 else PALETTE_256
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
        cache = {}
        rows = []
        for row in reversed(pixels):
            indices = []
            for p in row:
                if p[3] < 128:
                    indices.append(0)
                else:
                    if p[:3] not in cache:
                        cache[p[:3]] = nearest_index(colours, p)
                    indices.append(cache[p[:3]])
            if bits == 4:
                indices += [0] * (len(indices) % 2)
                packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2))
            else:
                packed = bytes(indices)
            rows.append(padded(packed))
    xor = b"".join(rows)
    mask = and_mask(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + palette + xor + mask


def ico_bytes(images):
    """images: (size, bits, data) in directory order."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = [], []
    for size, bits, data in images:
        dim = 0 if size >= 256 else size
        colours = 16 if bits == 4 else 0
        entries.append(struct.pack("<BBBBHHII", dim, dim, colours, 0, 1, bits, len(data), offset))
        blobs.append(data)
        offset += len(data)
    return directory + b"".join(entries) + b"".join(blobs)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_icons.py OUTDIR\n")
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    pictures = {size: render(size) for size in PNG_SIZES}
    for size in PNG_SIZES:
        with open(os.path.join(outdir, "%d.png" % size), "wb") as f:
            f.write(png_bytes(pictures[size]))
    images = []
    for size, bits, as_png in ICO_IMAGES:
        data = png_bytes(pictures[size]) if as_png else dib_bytes(pictures[size], bits)
        images.append((size, bits, data))
    with open(os.path.join(outdir, "ruvo.ico"), "wb") as f:
        f.write(ico_bytes(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
