"""Round trips through the event queue of an X client: the program that owns
a window, or the window manager.

A window manager asks whether a program still answers by sending its window
a _NET_WM_PING client message; the program sends the message back to the
root window when it handles it, in turn with the other X events that it has
read. So once the answer is here, the program has taken every X event that
the server put in its queue before the ping: all input that was sent to it
before, by a client that had finished (xdotool, whose closing of the display
is a round trip, so the server has handled its fake input by then).

Qt's xcb plugin, GDK and Wine's X11 driver all answer.

The window manager answers a _NET_REQUEST_FRAME_EXTENTS for a window it does
not manage from its event loop alone, so its answer says that the loop runs
and has handled every event that came before the request. One that answers
only for the windows it manages (fluxbox) shows that its loop runs by
putting a window that is mapped into a frame of its own.
"""

import contextlib
import ctypes
import ctypes.util
import random
import select
import time

from waiting import DriverError

_DESTROY_NOTIFY = 17
_REPARENT_NOTIFY = 21
_PROPERTY_NOTIFY = 28
_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
_PROPERTY_CHANGE_MASK = 1 << 22


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int), ("l", ctypes.c_long * 5),
    ]


class _PropertyNotify(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
        ("time", ctypes.c_ulong), ("state", ctypes.c_int),
    ]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("xproperty", _PropertyNotify),
                ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_errors = []


@_ERROR_HANDLER
def _record_error(_display, _event):
    # NOTE: Xlib's own handler ends the process, as for a window that has
    # gone by the time the ping reaches the server.
    _errors.append(True)
    return 0


_lib = None


class WindowGone(DriverError):
    """The window was destroyed before its owner answered the ping."""


def _x11():
    global _lib
    if _lib is None:
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_Event)]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
        lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XCreateSimpleWindow.restype = ctypes.c_ulong
        lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        lib.XSetErrorHandler.restype = ctypes.c_void_p
        lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        lib.XSetErrorHandler(_record_error)
        _lib = lib
    return _lib


@contextlib.contextmanager
def _connection(display):
    """A connection of our own to display, closed again on leaving."""
    lib = _x11()
    dpy = lib.XOpenDisplay(display.encode())
    if not dpy:
        raise DriverError("cannot open display %s" % display)
    try:
        yield lib, dpy
    finally:
        lib.XCloseDisplay(dpy)


def _client_message(window, message_type, *values):
    """A client message of 32-bit values about window."""
    event = _Event()
    message = event.xclient
    message.type = _CLIENT_MESSAGE
    message.window = window
    message.message_type = message_type
    message.format = 32
    for index, value in enumerate(values):
        message.l[index] = value
    return event


def _event_until(lib, dpy, end, matches):
    """Read dpy's events until one that matches (True) or until the moment
    end of time.monotonic() (False)."""
    fd = lib.XConnectionNumber(dpy)
    event = _Event()
    while True:
        while lib.XPending(dpy):
            lib.XNextEvent(dpy, ctypes.byref(event))
            if matches(event):
                return True
        left = end - time.monotonic()
        if left <= 0:
            return False
        select.select([fd], [], [], left)


def ping(display, window, timeout, what):
    """Send the window a _NET_WM_PING and wait for its owner to answer it;
    raise DriverError naming `what` when no answer comes within timeout."""
    with _connection(display) as (lib, dpy):
        root = lib.XDefaultRootWindow(dpy)
        protocols = lib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        net_wm_ping = lib.XInternAtom(dpy, b"_NET_WM_PING", 0)
        # The answer goes to the root window's clients for its substructure
        # (GDK, Wine) or, from Qt, for its structure.
        lib.XSelectInput(dpy, root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        # A program that ends (a close request it had queued) never answers:
        # its window's destruction says so.
        lib.XSelectInput(dpy, window, _STRUCTURE_NOTIFY_MASK)
        # The window manager pings windows too: the serial tells ours apart.
        serial = random.getrandbits(31) | 1
        event = _client_message(window, protocols, net_wm_ping, serial, window)
        del _errors[:]
        lib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        lib.XSync(dpy, 0)
        if _errors:
            raise WindowGone("cannot ping window 0x%x for %s: it is gone" % (window, what))

        def answered(answer):
            got = answer.xclient
            # A destroyed window's event has its "window" where a client
            # message has its type.
            if answer.type == _DESTROY_NOTIFY and got.message_type == window:
                raise WindowGone("window 0x%x went before it answered the ping for %s" % (window, what))
            return (answer.type == _CLIENT_MESSAGE and got.window == root and got.message_type == protocols
                    and got.l[0] == net_wm_ping and got.l[1] == serial)

        if not _event_until(lib, dpy, time.monotonic() + timeout, answered):
            raise DriverError("timed out after %.0f s waiting for %s (no answer to a ping of window 0x%x)"
                              % (timeout, what, window))


def window_manager_answers(display, timeout, what):
    """Wait until the window manager on display answers from its event loop;
    raise DriverError naming `what` when it has not within timeout."""
    with _connection(display) as (lib, dpy):
        root = lib.XDefaultRootWindow(dpy)
        request = lib.XInternAtom(dpy, b"_NET_REQUEST_FRAME_EXTENTS", 0)
        extents = lib.XInternAtom(dpy, b"_NET_FRAME_EXTENTS", 0)
        # Never mapped, so the manager answers for it and does not manage it.
        window = lib.XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0)
        lib.XSelectInput(dpy, window, _PROPERTY_CHANGE_MASK)
        event = _client_message(window, request)
        end = time.monotonic() + timeout

        def answered(answer):
            return answer.type == _PROPERTY_NOTIFY and answer.xproperty.atom == extents

        while True:
            # NOTE: openbox reads events into a queue of its own while it
            # starts, and its loop then sleeps until the server sends it
            # another one: a request (or a program's map request) read then
            # waits unseen. Asking again until it answers wakes it.
            lib.XSendEvent(dpy, root, 0, _SUBSTRUCTURE_REDIRECT_MASK | _SUBSTRUCTURE_NOTIFY_MASK,
                           ctypes.byref(event))
            lib.XSync(dpy, 0)
            if _event_until(lib, dpy, min(end, time.monotonic() + 0.5), answered):
                return
            if time.monotonic() >= end:
                raise DriverError("timed out after %.0f s waiting for %s (no answer to a frame extents request)"
                                  % (timeout, what))


def window_manager_frames_a_window(display, timeout, what):
    """Wait until the window manager on display puts a window that is mapped
    into a frame of its own (the window is destroyed again); raise
    DriverError naming `what` when it has not within timeout."""
    with _connection(display) as (lib, dpy):
        root = lib.XDefaultRootWindow(dpy)
        window = lib.XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0)
        lib.XSelectInput(dpy, window, _STRUCTURE_NOTIFY_MASK)
        lib.XMapWindow(dpy, window)
        lib.XSync(dpy, 0)
        try:
            if not _event_until(lib, dpy, time.monotonic() + timeout,
                                lambda answer: answer.type == _REPARENT_NOTIFY):
                raise DriverError("timed out after %.0f s waiting for %s (a window mapped was never framed)"
                                  % (timeout, what))
        finally:
            lib.XDestroyWindow(dpy, window)
            lib.XSync(dpy, 0)
