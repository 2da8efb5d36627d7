"""Pictures of a private display: its pixels through XGetImage, and PNG files
of them, with nothing beyond Python's standard library."""

import ctypes
import ctypes.util
import struct
import zlib

from waiting import DriverError


class _XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


def png(width, height, rows):
    """A PNG file's bytes for rows of RGB pixels."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + row for row in rows), 9))
            + chunk(b"IEND", b""))


def grab_rows(display, rect=None):
    """Rows of RGB bytes of the root window of a display (or of rect: x, y,
    width, height of it), through XGetImage."""
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = lib.XOpenDisplay(display.encode())
    if not dpy:
        raise DriverError("cannot open display %s" % display)
    try:
        root = lib.XDefaultRootWindow(dpy)
        if rect is None:
            lib.XDisplayWidth.argtypes = lib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
            rect = (0, 0, lib.XDisplayWidth(dpy, 0), lib.XDisplayHeight(dpy, 0))
        image = lib.XGetImage(dpy, root, rect[0], rect[1], rect[2], rect[3], 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise DriverError("XGetImage failed")
        im = image.contents
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        width, height, stride = im.width, im.height, im.bytes_per_line
        lib.XDestroyImage(image)
    finally:
        lib.XCloseDisplay(dpy)
    rows = []
    for r in range(height):
        line = raw[r * stride: r * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # stored B G R X
        rows.append(bytes(rgb))
    return rows


def grab_png(display, path, rect=None):
    """Write the root window (or rect of it) of a display to a PNG file."""
    rows = grab_rows(display, rect)
    with open(path, "wb") as out:
        out.write(png(len(rows[0]) // 3 if rows else 0, len(rows), rows))
