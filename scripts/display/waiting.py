"""Waiting for what a display, a process or a program must do, with a
deadline, for the tests, the bench and the scripts alike."""

import os
import select
import subprocess
import time

# Generous default for every wait: a loaded test machine can be slow, and a
# wait that succeeds returns as soon as its condition holds.
TIMEOUT = 20.0


class DriverError(AssertionError):
    """Something the user would have seen, or a display or process that a test
    needs, did not come in time."""


def poll(condition, timeout=TIMEOUT, interval=0.05, what="condition"):
    """Call condition until it returns something true; return that."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise DriverError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop_process(proc):
    """Ends a helper process: politely first, then for good."""
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def read_line(fd, timeout, what):
    """One line from a pipe, waiting at most timeout seconds for it."""
    data = b""
    end = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        chunk = os.read(fd, 65536) if ready else b""
        if not chunk:
            raise DriverError("timed out waiting for " + what)
        data += chunk
    return data.decode("utf-8", errors="replace").strip()
