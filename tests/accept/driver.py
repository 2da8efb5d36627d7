"""The interface through which the user-level scenarios drive Ruvo.

One scenario list (scenarios.py) runs against every platform: each runner
hands the scenarios a Driver that works the real program in a real window
with real input. A driver never reaches into the program; it sees what the
user sees (captions, menus, message boxes, files, the clipboard).

A runner makes one driver per scenario and runs the program in that
scenario's temporary folder (its working folder), so a scenario can tell
that the program wrote nothing there.

Every wait inside a driver polls until its condition holds or a generous
timeout passes, and then raises DriverError naming what did not happen.
"""

import os
import subprocess
import tempfile
import unittest

from waiting import TIMEOUT


def mount_full_disk():
    """A filled 64 KB tmpfs where a new file can be made but no byte written
    to it fits: a full disk. Needs root (CI runs as root); None elsewhere."""
    if os.geteuid() != 0:
        return None
    folder = tempfile.mkdtemp(prefix="ruvo-full-")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                             capture_output=True).returncode == 0
    if not mounted:
        os.rmdir(folder)
        return None
    fd = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(fd, b"\0" * 4096):
            pass
    except OSError:
        pass
    finally:
        os.close(fd)
    return folder


def unmount_full_disk(folder):
    if folder:
        subprocess.run(["umount", folder], capture_output=True)
        os.rmdir(folder)


class Driver:
    """Abstract driver. Methods raise NotImplementedError until a platform
    driver overrides them."""

    # Short platform name, for messages: "linux" or "wine".
    platform = "abstract"

    # Optional abilities that some scenarios need; a driver lists those it
    # has. Known names:
    #   "clock"             start(clock=...) sets the program's local clock
    #   "full_device"       full_device_path() names a file that can be
    #                       created but whose writes fail (no space left)
    #   "non_text_clipboard" set_clipboard_non_text() works
    #   "mute_clipboard_owner" take_clipboard_without_answering() works
    #   "private_home"      use_home() gives the program a home folder
    #   "screen_pixels"     window_looks_greyed() works
    #   "desktop_file_dialog" use_desktop_file_dialog() makes the program
    #                       show the desktop's own file dialog
    #   "locale"            use_locale() runs the program under a locale
    #   "close_shortcut"    the desktop turns Alt+F4 into a close request
    #   "slow_large_texts"  the editor takes seconds for a text of
    #                       megabytes, and answers_while_text_goes_in() works
    #   "box_title_bar"     close_message_from_title_bar() works
    #   "box_title_buttons" message_title_bar_buttons() works
    #   "box_drag"          drag_message() works
    features = frozenset()

    def skip_unless(self, feature, reason=""):
        """Skip the running scenario when this driver lacks a feature."""
        if feature not in self.features:
            raise unittest.SkipTest(
                "%s driver cannot do %r%s" % (self.platform, feature, ": " + reason if reason else "")
            )

    # ------------------------------------------------------------ lifecycle

    def start(self, clock=None):
        """Launch the program and wait until its main window is shown.
        clock: None, or "YYYY-MM-DD HH:MM:SS" as the program's local time
        (needs the "clock" feature)."""
        raise NotImplementedError

    def use_home(self, home):
        """Run the program from its next start on with this folder as the
        user's home, the desktop's folders for settings, caches and data
        inside it (needs the "private_home" feature)."""
        raise NotImplementedError

    def wait_exit(self, timeout=TIMEOUT):
        """Wait for the process to end and return its exit code."""
        raise NotImplementedError

    def stop(self):
        """Kill whatever is left of the program and its helpers (tearDown)."""
        raise NotImplementedError

    # ---------------------------------------------------------------- input

    def menu(self, heading, item):
        """Choose a menu item by real input: click the heading, then the
        item, both named by their texts ("File", "Open...")."""
        raise NotImplementedError

    def keys(self, combo):
        """Press one key combination, in xdotool's names: "ctrl+c", "Tab",
        "shift+Tab", "ctrl+shift+c", "Return", "alt+F4"."""
        raise NotImplementedError

    def type_text(self, text):
        """Type characters into the focused control."""
        raise NotImplementedError

    def click_editor(self):
        """Click into the editor so that it has the keyboard focus."""
        raise NotImplementedError

    def close_request(self):
        """Ask the window manager to close the main window, as the title-bar
        close button does."""
        raise NotImplementedError

    def click_into_window(self):
        """Click into the editor's area of the main window and wait for
        nothing: a box may be up in front of the window."""
        raise NotImplementedError

    def settle(self):
        """Wait until the program has taken all input sent to it so far:
        each reading of what is shown does so first, so that it cannot
        predate the keys and clicks before it."""
        raise NotImplementedError

    # -------------------------------------------------------- what is shown

    def editor_text(self):
        """The editor's whole text as controlText gives it: CR LF between
        lines and none added at the end. Reading it changes nothing that the
        user sees (the Linux driver asks the accessibility bus, the Wine
        driver the probe)."""
        raise NotImplementedError

    def caption(self):
        """The main window's title."""
        raise NotImplementedError

    def status_text(self):
        """The text of the status bar's first field."""
        raise NotImplementedError

    def editor_has_focus(self):
        """Whether the keyboard focus is in the editor."""
        raise NotImplementedError

    def answers_while_text_goes_in(self, length):
        """Until the editor holds `length` code units, ask the main window
        the window manager's question (is it still answering?) again and
        again; return how many answers came while the editor still showed
        another text (needs "slow_large_texts")."""
        raise NotImplementedError

    def window_looks_greyed(self):
        """Whether a menu heading or the status field of the main window is
        painted greyed, as disabled controls are (needs "screen_pixels")."""
        raise NotImplementedError

    def message(self, timeout=TIMEOUT):
        """Wait for a message box of the program and return (title, text).
        May replace the clipboard's contents (the box's own copy key is one
        way to read it)."""
        raise NotImplementedError

    def dismiss_message(self):
        """Press the message box's OK button and wait until it is gone."""
        raise NotImplementedError

    def no_message(self):
        """True when no message box of the program is open right now."""
        raise NotImplementedError

    def close_message_from_title_bar(self):
        """Close the message box as its title bar's close button does (needs
        "box_title_bar"); returns at once."""
        raise NotImplementedError

    def message_title_bar_buttons(self):
        """The names of the buttons on the message box's title bar (needs
        "box_title_buttons")."""
        raise NotImplementedError

    def drag_message(self, dx, dy):
        """Drag the message box by its title bar, dx and dy pixels, and
        return how far it moved, (x, y) (needs "box_drag")."""
        raise NotImplementedError

    # -------------------------------------------------------- file dialogs

    def file_dialog(self, title, timeout=TIMEOUT):
        """Wait for the program's file dialog with that title."""
        raise NotImplementedError

    def choose_path(self, path):
        """Type a full path (as native_path gives it) into the open file
        dialog's name box and confirm; wait until the dialog is gone."""
        raise NotImplementedError

    def file_dialog_shows(self, name):
        """Whether the open file dialog shows an entry with this name
        anywhere: its places, its folder box, its list of files."""
        raise NotImplementedError

    def cancel_dialog(self):
        """Cancel the open file dialog (Escape); wait until it is gone."""
        raise NotImplementedError

    def use_desktop_file_dialog(self):
        """From the next start on, run the program on a desktop that offers
        its own file dialog (needs the "desktop_file_dialog" feature)."""
        raise NotImplementedError

    def file_dialog_is_the_desktops(self):
        """Whether the open file dialog is the desktop's own rather than the
        toolkit's (needs the "desktop_file_dialog" feature)."""
        raise NotImplementedError

    def file_dialog_name(self):
        """The text in the open file dialog's name box (needs the
        "desktop_file_dialog" feature)."""
        raise NotImplementedError

    def use_locale(self, name):
        """From the next start on, run the program under that locale, such as
        "de_DE.UTF-8" (needs the "locale" feature)."""
        raise NotImplementedError

    def file_dialog_buttons(self):
        """The texts of the open file dialog's push buttons, as shown."""
        raise NotImplementedError

    def native_path(self, path):
        """The path as the program sees it and the user types it, for a
        POSIX path of a file in the test's temporary folder (on Wine a
        drive path such as Z:\\tmp\\...\\a.txt)."""
        return path

    def file_the_editor_cannot_hold(self, folder):
        """Write a file in the folder that the running program can read but
        its editor cannot take, and return its path: on Linux the program's
        address space is capped to leave room for reading it but not for
        the editor's copy; on Wine it holds more lines than the control's
        room."""
        raise NotImplementedError

    def full_device_path(self):
        """A path that can be created for writing but whose writes fail for
        lack of space (needs the "full_device" feature)."""
        raise NotImplementedError

    # ------------------------------------------------------------ clipboard

    def set_clipboard(self, text):
        """Make the clipboard hold one plain-text item with this text."""
        raise NotImplementedError

    def set_clipboard_non_text(self):
        """Make the clipboard hold an item that is not text (a picture);
        needs the "non_text_clipboard" feature."""
        raise NotImplementedError

    def clipboard(self):
        """The clipboard's plain text, or None when it holds no text item."""
        raise NotImplementedError

    def take_clipboard_without_answering(self):
        """Let another program take the clipboard and then never answer a
        request for its contents, as a program that has hung would (needs
        the "mute_clipboard_owner" feature)."""
        raise NotImplementedError

    def mute_owner_requests(self):
        """End that program and return the requests it was sent, one name
        of the format asked for per request."""
        raise NotImplementedError
