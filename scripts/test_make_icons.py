#!/usr/bin/env python3
"""Reads back what make_icons.py writes: the PNGs and every image in ruvo.ico.

Run: python3 scripts/test_make_icons.py
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_icons.py")

# (width in the directory, colour count, bit count, stored as PNG, true size)
EXPECTED_ICO = [
    (32, 16, 4, False, 32),
    (16, 16, 4, False, 16),
    (48, 0, 8, False, 48),
    (32, 0, 8, False, 32),
    (16, 0, 8, False, 16),
    (0, 0, 32, True, 256),
    (64, 0, 32, False, 64),
    (48, 0, 32, False, 48),
    (40, 0, 32, False, 40),
    (32, 0, 32, False, 32),
    (24, 0, 32, False, 24),
    (20, 0, 32, False, 20),
    (16, 0, 32, False, 16),
]

VGA = {
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
}


def decode_png(data):
    """A minimal decoder for 8-bit RGBA, non-interlaced: rows of (r, g, b, a)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body), "CRC of %r" % kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
        if kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), "8-bit RGBA, not interlaced"
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = prev[i]
            corner = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return width, height, rows


def decode_dib(data, size, bits):
    """An icon bitmap: (colours per pixel as (r, g, b[, a]) rows top-down, mask rows)."""
    header = struct.unpack("<IiiHHIIiiII", data[:40])
    size_field, width, height, planes, bit_count, compression = header[:6]
    assert (size_field, width, height, planes, bit_count, compression) == (40, size, 2 * size, 1, bits, 0)
    pos = 40
    palette = []
    if bits <= 8:
        for i in range(1 << bits):
            b, g, r, _ = data[pos + 4 * i:pos + 4 * i + 4]
            palette.append((r, g, b))
        pos += 4 << bits
    stride = (size * bits + 31) // 32 * 4
    colours = []
    for y in range(size):
        line = data[pos + y * stride:pos + (y + 1) * stride]
        if bits == 32:
            row = [(line[4 * x + 2], line[4 * x + 1], line[4 * x], line[4 * x + 3]) for x in range(size)]
        elif bits == 8:
            row = [palette[line[x]] for x in range(size)]
        else:
            row = [palette[(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15] for x in range(size)]
        colours.append(row)
    pos += stride * size
    mask_stride = (size + 31) // 32 * 4
    mask = []
    for y in range(size):
        line = data[pos + y * mask_stride:pos + (y + 1) * mask_stride]
        mask.append([bool(line[x // 8] & (0x80 >> (x % 8))) for x in range(size)])
    pos += mask_stride * size
    assert pos == len(data), "bitmap of %d px, %d bits has %d stray bytes" % (size, bits, len(data) - pos)
    assert header[6] in (0, len(data) - 40 - (4 << bits if bits <= 8 else 0)), "biSizeImage"
    colours.reverse()
    mask.reverse()
    return palette, colours, mask


class MadeIcons(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.tmp.name, "icons")
        subprocess.run([sys.executable, SCRIPT, cls.out], check=True)
        cls.pngs = {}
        for size in (16, 20, 24, 32, 40, 48, 64, 256):
            with open(os.path.join(cls.out, "%d.png" % size), "rb") as f:
                cls.pngs[size] = f.read()
        with open(os.path.join(cls.out, "ruvo.ico"), "rb") as f:
            cls.ico = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def entries(self):
        reserved, kind, count = struct.unpack("<HHH", self.ico[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 13))
        return [struct.unpack("<BBBBHHII", self.ico[6 + 16 * i:22 + 16 * i]) for i in range(count)]

    def image(self, entry):
        length, offset = entry[6], entry[7]
        return self.ico[offset:offset + length]

    def test_pngs_are_square_rgba_of_their_size(self):
        for size, data in self.pngs.items():
            with self.subTest(size=size):
                width, height, _ = decode_png(data)
                self.assertEqual((width, height), (size, size))

    def test_artwork_is_a_stroke_on_transparent_ground_shading_red_to_blue(self):
        for size, data in self.pngs.items():
            with self.subTest(size=size):
                _, _, rows = decode_png(data)
                corners = [rows[0][0], rows[0][-1], rows[-1][0], rows[-1][-1]]
                self.assertTrue(all(p[3] == 0 for p in corners), "corners are transparent")
                solid = [(x, p) for row in rows for x, p in enumerate(row) if p[3] == 255]
                share = len(solid) / (size * size)
                self.assertTrue(0.15 < share < 0.6, "stroke covers %.2f of the square" % share)
                left = min(solid, key=lambda item: item[0])[1]
                right = max(solid, key=lambda item: item[0])[1]
                self.assertTrue(left[0] > 150 and left[2] < 100, "left end is red: %r" % (left,))
                self.assertTrue(right[2] > 150 and right[0] < 100, "right end is blue: %r" % (right,))
                self.assertTrue(any(p[0] > 200 and p[1] > 180 and p[2] < 100 for _, p in solid),
                                "yellow on the way")

    def test_directory_lists_thirteen_images_in_order(self):
        entries = self.entries()
        end = 6 + 16 * len(entries)
        for entry, (dim, colours, bits, _, _) in zip(entries, EXPECTED_ICO):
            width, height, count, reserved, planes, bit_count, length, offset = entry
            self.assertEqual((width, height, count, reserved, planes, bit_count),
                             (dim, dim, colours, 0, 1, bits))
            self.assertEqual(offset, end, "images follow one another without gaps")
            end = offset + length
        self.assertEqual(end, len(self.ico))

    def test_every_image_decodes_at_its_size_and_depth(self):
        for entry, (_, _, bits, as_png, size) in zip(self.entries(), EXPECTED_ICO):
            with self.subTest(size=size, bits=bits):
                data = self.image(entry)
                if as_png:
                    self.assertEqual(data, self.pngs[size])
                    continue
                self.assertNotEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                decode_dib(data, size, bits)

    def test_true_colour_bitmaps_hold_the_png_pixels_and_a_matching_mask(self):
        # Catches rows stored top-down and red swapped with blue.
        for entry, (_, _, bits, as_png, size) in zip(self.entries(), EXPECTED_ICO):
            if bits != 32 or as_png:
                continue
            with self.subTest(size=size):
                _, colours, mask = decode_dib(self.image(entry), size, bits)
                _, _, rows = decode_png(self.pngs[size])
                self.assertEqual(colours, rows)
                self.assertEqual(mask, [[p[3] < 128 for p in row] for row in rows])

    def test_palette_bitmaps_mask_the_ground_and_keep_the_stroke_colours(self):
        for entry, (_, _, bits, as_png, size) in zip(self.entries(), EXPECTED_ICO):
            if bits == 32:
                continue
            with self.subTest(size=size, bits=bits):
                palette, colours, mask = decode_dib(self.image(entry), size, bits)
                if bits == 4:
                    self.assertEqual(set(palette), VGA)
                else:
                    self.assertEqual(len(set(palette)), 256)
                _, _, rows = decode_png(self.pngs[size])
                self.assertEqual(mask, [[p[3] < 128 for p in row] for row in rows])
                for y in range(size):
                    for x in range(size):
                        if mask[y][x]:
                            # Transparent pixels draw nothing: black under a set mask bit.
                            self.assertEqual(colours[y][x], (0, 0, 0))
                used = {c for y in range(size) for x in range(size) if not mask[y][x]
                        for c in [colours[y][x]]}
                self.assertTrue(any(r > g and r > b for r, g, b in used), "some red")
                self.assertTrue(any(b > r and b > g for r, g, b in used), "some blue")

    def test_output_is_the_same_on_every_run(self):
        again = os.path.join(self.tmp.name, "again")
        subprocess.run([sys.executable, SCRIPT, again], check=True)
        for name in sorted(os.listdir(self.out)):
            with open(os.path.join(again, name), "rb") as f:
                self.assertEqual(f.read(), self.ico if name == "ruvo.ico"
                                 else self.pngs[int(name[:-4])], name)

    def test_without_an_output_folder_it_fails_with_usage(self):
        result = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("usage", result.stderr)


if __name__ == "__main__":
    unittest.main()
