#!/usr/bin/env python3
"""Private X displays, started the one way that every test, script and
benchmark uses.

    x_display.py [--screen WIDTHxHEIGHT] [--window-manager [NAME]] [--screen-reader]
                 -- COMMAND [ARG...]

runs COMMAND on an Xvfb display of its own, with a window manager (openbox
unless named) managing it when asked, and ends both when COMMAND ends or when this process is stopped. Its
exit status is COMMAND's, or 128 plus the number of the signal that stopped
it. --screen-reader gives COMMAND a D-Bus session of its own whose
accessibility bus says that a screen reader runs, as a desktop does when
one is started: toolkits then serve their accessibility interfaces.

Xvfb picks a free display number itself and reports it through -displayfd,
so parallel runs never race for one.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from waiting import TIMEOUT, DriverError, read_line, stop_process
from x_ping import window_manager_answers, window_manager_frames_a_window

_PR_SET_PDEATHSIG = 1
_prctl = ctypes.CDLL(None).prctl


def end_with_parent():
    """Runs in a child before exec: the kernel ends it with SIGTERM when the
    process that started it goes, even by SIGKILL."""
    _prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def start_xvfb(width, height, die_with_parent=False):
    """A private X server on a free display: (process, ":N").

    die_with_parent: the server ends with the calling process. Only for a
    caller whose thread lives as long as the display (the kernel ties the
    signal to the thread that started the server)."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=end_with_parent if die_with_parent else None)
    os.close(write_fd)
    try:
        number = read_line(read_fd, TIMEOUT, "Xvfb to report its display number")
    except DriverError:
        stop_process(xvfb)
        raise
    finally:
        os.close(read_fd)
    if not number.isdigit():
        stop_process(xvfb)
        raise DriverError("Xvfb reported %r as its display number" % number)
    return xvfb, ":" + number


def start_session_bus(env, die_with_parent=False):
    """A private D-Bus session bus; returns its process and its address."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           preexec_fn=end_with_parent if die_with_parent else None)
    return bus, read_line(bus.stdout.fileno(), TIMEOUT, "the session bus to start")


def start_screen_reader_bus(env, runtime_folder):
    """A private session bus whose accessibility bus says that a screen
    reader runs: (process, address). The accessibility bus launcher starts
    on the first call, keeps its socket in runtime_folder and ends with the
    session bus; its settings stay in memory."""
    bus_env = dict(env, XDG_RUNTIME_DIR=runtime_folder, GSETTINGS_BACKEND="memory")
    bus, address = start_session_bus(bus_env, die_with_parent=True)
    try:
        busctl = ["busctl", "--address=" + address, "--timeout=%d" % TIMEOUT]
        for call in (["call", "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"],
                     ["set-property", "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status",
                      "ScreenReaderEnabled", "b", "true"]):
            result = subprocess.run(busctl + call, env=bus_env, capture_output=True, timeout=2 * TIMEOUT)
            if result.returncode != 0:
                raise DriverError("the accessibility bus did not answer %s: %s"
                                  % (call[0], result.stderr.decode(errors="replace").strip()))
    except BaseException:
        stop_process(bus)
        raise
    return bus, address


# The window managers that a display can have: how each is started so that
# it reads no setting of the user's and starts no session of its own, and
# how to tell that its event loop runs.
# NOTE: openbox claims the root window early in its start-up and goes on
# setting up; a window mapped in between may wait unmanaged until some other
# event arrives, so wait until its event loop answers.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], {}, window_manager_answers),
    # One that follows the Motif hints and lists each window's actions. With
    # no home folder it reads the system's settings and writes no file.
    "fluxbox": (["fluxbox"], {"HOME": "/nonexistent"}, window_manager_frames_a_window),
}


def start_window_manager(env, name, die_with_parent=False):
    """The window manager `name` on the display that env names, once it
    manages windows."""
    argv, own_env, running = WINDOW_MANAGERS[name]
    wm = subprocess.Popen(argv, env=dict(env, **own_env),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          preexec_fn=end_with_parent if die_with_parent else None)
    try:
        if wm.poll() is not None:
            raise DriverError("%s ended at start with exit code %s" % (name, wm.returncode))
        running(env["DISPLAY"], TIMEOUT, "%s to manage the display" % name)
    except BaseException:
        stop_process(wm)
        raise
    return wm


def start_openbox(env, die_with_parent=False):
    """openbox, the window manager of every test display but a few."""
    return start_window_manager(env, "openbox", die_with_parent)


class _Stopped(Exception):
    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def _stop(signum, _frame):
    raise _Stopped(signum)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screen", default="1280x1024", help="WIDTHxHEIGHT (default 1280x1024)")
    parser.add_argument("--window-manager", nargs="?", const="openbox", choices=sorted(WINDOW_MANAGERS),
                        help="run a window manager on the display (openbox unless named)")
    parser.add_argument("--screen-reader", action="store_true",
                        help="a D-Bus session whose accessibility bus has a screen reader")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="-- COMMAND [ARG...]")
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    width, height = (int(n) for n in args.screen.split("x"))

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _stop)
    xvfb = wm = child = bus = runtime_folder = None
    status = 1
    try:
        xvfb, display = start_xvfb(width, height, die_with_parent=True)
        env = dict(os.environ, DISPLAY=display)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XAUTHORITY", None)
        if args.screen_reader:
            runtime_folder = tempfile.mkdtemp(prefix="x-display-bus-")
            bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_screen_reader_bus(env, runtime_folder)
        if args.window_manager:
            wm = start_window_manager(env, args.window_manager, die_with_parent=True)
        child = subprocess.Popen(command, env=env, preexec_fn=end_with_parent)
        status = child.wait()
        if status < 0:
            status = 128 - status
    except _Stopped as stopped:
        status = 128 + stopped.signum
    except DriverError as error:
        print("x_display.py: %s" % error, file=sys.stderr)
    finally:
        # A second signal while cleaning up must not leave anything behind.
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, signal.SIG_IGN)
        # The window manager ends with its display. NOTE: fluxbox hangs in
        # its SIGTERM handler when the signal comes while it handles X
        # events, as it does when a program's windows have just gone.
        for proc in (child, bus, xvfb):
            stop_process(proc)
        if bus and bus.stdout:
            bus.stdout.close()
        if runtime_folder:
            shutil.rmtree(runtime_folder, ignore_errors=True)
        if wm:
            try:
                wm.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                stop_process(wm)
    return status


if __name__ == "__main__":
    sys.exit(main())
