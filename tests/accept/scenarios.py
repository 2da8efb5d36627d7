"""Ruvo's user-level scenarios, once for every platform.

Each scenario_* function takes a started-or-not Driver (driver.py) and an
empty temporary folder of its own, which is also the program's working
folder, and raises AssertionError when what the user sees is wrong. The
runners turn each function into one test, named after it.
"""

import os

from waiting import TIMEOUT, DriverError

CAPTION = "Ruvo - a simple notepad"
HELP_TEXT = (
    "File: by use file menu you can save and open file. and quit notepad. Edit: This tab include copy "
    "and paste.if you want to use date so please use date before writing. about: help and ownership "
)
INFO_START = "A Brantiver Inc. Software. Website:"
OPEN_TITLE = "Choose the movie to play"
SAVE_TITLE = "Please choose file to save"
OPEN_FAILED = ("Ruvo", "Couldn't open the file!")
SAVE_FAILED = ("Ruvo", "Error: can't Save the file")


def expect(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: expected %r, got %r" % (what, expected, actual))


def wait_for(condition, what, timeout=TIMEOUT):
    import time

    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


def wait_clipboard(d, expected, what):
    try:
        wait_for(lambda: d.clipboard() == expected, what)
    except AssertionError:
        expect(d.clipboard(), expected, what)


def start_typing(d, text, clock=None):
    """Start the program, click into the editor and type."""
    d.start(clock=clock)
    d.click_editor()
    if text:
        d.type_text(text)


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def open_file(d, path):
    d.menu("File", "Open...")
    d.file_dialog(OPEN_TITLE)
    d.choose_path(d.native_path(path))


def save_file(d, path):
    d.menu("File", "Save")
    d.file_dialog(SAVE_TITLE)
    d.choose_path(d.native_path(path))
    wait_for(lambda: d.caption() == d.native_path(path) + "-Ruvo", "the caption to name %s" % path)


def expect_message(d, expected, what):
    expect(d.message(), expected, what)
    d.dismiss_message()


# ------------------------------------------------------ window and loop


def scenario_window_appears_with_caption_and_welcome(d, folder):
    d.start()
    expect(d.caption(), CAPTION, "caption at start")
    expect(d.status_text(), "Welcome!", "status bar at start")


def scenario_about_shows_help_and_typing_goes_on(d, folder):
    start_typing(d, "ab")
    d.menu("Help", "About")
    title, text = d.message()
    expect(title, "Help", "About's title")
    expect(len(text or ""), 192, "length of the help text")
    expect(text, HELP_TEXT, "About's text")
    d.dismiss_message()
    # The editor has the focus back, so typing goes on where it stopped.
    d.type_text("c")
    expect(d.editor_text(), "abc", "text typed around the About box")


def scenario_a_key_typed_right_after_a_box_closes_reaches_the_editor(d, folder):
    # Escape closes the box; the next key, typed as soon as the box is gone,
    # goes to the editor, not to the box nor to nowhere.
    start_typing(d, "ab")
    d.menu("Help", "About")
    d.message()
    d.keys("Escape")
    wait_for(d.no_message, "the About box to close on Escape")
    d.type_text("c")
    expect(d.editor_text(), "abc", "text typed right after the box closed")


def scenario_a_box_closes_from_its_title_bar_and_typing_goes_on(d, folder):
    # As on Windows, the box's title bar has a close button and nothing else
    # (where the driver can tell) and moves the box; closing there is as good
    # as OK.
    d.skip_unless("box_title_bar")
    start_typing(d, "ab")
    d.menu("Help", "About")
    d.message()
    if "box_title_buttons" in d.features:
        expect(d.message_title_bar_buttons(), ["Close"], "the buttons on the About box's title bar")
    if "box_drag" in d.features:
        expect(d.drag_message(60, 40), (60, 40), "how far the About box moved when dragged by its title bar")
    d.close_message_from_title_bar()
    wait_for(d.no_message, "the About box to close from its title bar")
    d.type_text("c")
    expect(d.editor_text(), "abc", "text typed once the box was closed")


def scenario_info_shows_the_maker(d, folder):
    d.start()
    d.menu("Help", "Info")
    title, text = d.message()
    expect(title, "Ruvo", "Info's title")
    if not (text or "").startswith(INFO_START) or len(text) <= len(INFO_START):
        raise AssertionError("Info's text should be %r and an address, got %r" % (INFO_START, text))
    d.dismiss_message()


def scenario_a_box_keeps_clicks_and_keys_from_the_window_behind_it(d, folder):
    start_typing(d, "abc")
    # From here on Ctrl+C is Copy All and Ctrl+V is Paste.
    d.menu("Edit", "Copy All")
    wait_clipboard(d, "abc", "clipboard after Copy All")
    d.menu("Edit", "Paste")
    d.keys("ctrl+End")
    d.type_text("d")
    d.set_clipboard("XYZ")
    d.menu("Help", "About")
    d.message()
    # The window manager makes the window clicked the active one; still no
    # click, key or shortcut reaches the program behind the box.
    d.click_into_window()
    d.keys("ctrl+c")
    d.keys("ctrl+v")
    d.type_text("q")
    if "screen_pixels" in d.features and d.window_looks_greyed():
        raise AssertionError("the main window paints greyed behind the box")
    d.dismiss_message()
    if d.clipboard() == "abcd":
        raise AssertionError("Ctrl+C pressed behind the box ran Copy All")
    expect(d.editor_text(), "abcd", "text after clicks and keys behind the box")
    # Typing goes on in the editor, where it stopped.
    d.type_text("e")
    expect(d.editor_text(), "abcde", "text typed once the box is gone")


def scenario_quit_with_unsaved_text_ends_at_once(d, folder):
    start_typing(d, "unsaved words")
    d.menu("File", "Quit")
    expect(d.wait_exit(), 0, "exit code after Quit")
    expect(os.listdir(folder), [], "files written by Quit")


def scenario_close_request_with_unsaved_text_ends_at_once(d, folder):
    # The title-bar close and Alt+F4 both reach the program as a close request
    # (Alt+F4 where the desktop has that shortcut: weston has none).
    ways = ("window manager close", "alt+F4") if "close_shortcut" in d.features else ("window manager close",)
    for how in ways:
        start_typing(d, "unsaved words")
        if how == "alt+F4":
            d.keys("alt+F4")
        else:
            d.close_request()
        expect(d.wait_exit(), 0, "exit code after %s" % how)
        d.stop()
    expect(os.listdir(folder), [], "files written on close")


def scenario_tab_in_the_editor_inserts_a_tab(d, folder):
    start_typing(d, "a")
    d.keys("Tab")
    d.type_text("b")
    expect(d.editor_text(), "a\tb", "text after Tab")


def scenario_shift_tab_inserts_nothing_and_keeps_the_focus(d, folder):
    start_typing(d, "a")
    d.keys("shift+Tab")
    if not d.editor_has_focus():
        raise AssertionError("the editor lost the focus on Shift+Tab")
    d.type_text("b")
    expect(d.editor_text(), "ab", "text after Shift+Tab")


def scenario_f10_or_alt_opens_the_menus_from_the_keyboard(d, folder):
    # Either key chooses the first heading; Down drops it open on its first
    # item and Return runs that item. The typing goes on afterwards.
    for key in ("F10", "alt"):
        start_typing(d, "kept")
        d.keys(key)
        d.keys("Down")
        d.keys("Return")
        d.file_dialog(OPEN_TITLE)
        d.cancel_dialog()
        expect_message(d, OPEN_FAILED, "message after %s, Down, Return and a cancel" % key)
        d.type_text("!")
        expect(d.editor_text(), "kept!", "text typed after the menu was used with %s" % key)
        d.stop()


def scenario_the_systems_parts_speak_the_users_language(d, folder):
    # Under a German locale the dialog's own buttons are German; every text
    # of the program's stays as it is.
    d.skip_unless("locale", "needs the program run under a German locale")
    d.use_locale("de_DE.UTF-8")
    d.start()
    expect(d.caption(), CAPTION, "caption under a German locale")
    expect(d.status_text(), "Welcome!", "status bar under a German locale")
    d.menu("File", "Open...")
    d.file_dialog(OPEN_TITLE)
    buttons = d.file_dialog_buttons()
    for word in ("Abbrechen", "\u00d6ffnen"):
        if word not in buttons:
            raise AssertionError("the open dialog's buttons %r lack %r" % (buttons, word))
    d.cancel_dialog()
    expect_message(d, OPEN_FAILED, "message after a cancel under a German locale")


# ------------------------------------------------------------ clipboard


def scenario_ctrl_c_copies_the_selection_until_copy_all_is_used(d, folder):
    start_typing(d, "hello world")
    for _ in range(5):
        d.keys("shift+Left")
    d.keys("ctrl+c")
    wait_clipboard(d, "world", "clipboard after Ctrl+C on a selection, before Copy All")
    d.menu("Edit", "Copy All")
    wait_clipboard(d, "hello world", "clipboard after Copy All")
    # From now on Ctrl+C is Copy All: the whole text, whatever is selected.
    d.set_clipboard("something else")
    d.keys("End")
    d.type_text(" again")
    d.keys("shift+Left")
    d.keys("ctrl+c")
    wait_clipboard(d, "hello world again", "clipboard after Ctrl+C once Copy All was used")


def scenario_ctrl_shift_c_never_runs_copy_all(d, folder):
    start_typing(d, "abc")
    d.menu("Edit", "Copy All")
    wait_clipboard(d, "abc", "clipboard after Copy All")
    d.set_clipboard("kept")
    d.keys("shift+Left")
    d.keys("ctrl+shift+c")
    # Paste comes after the key in the program's queue, so it shows whether
    # the key put the whole text on the clipboard. The editor itself may take
    # the key as a copy of its selection (Wine's rich edit does), which is
    # not Copy All.
    d.menu("Edit", "Paste")
    pasted = d.editor_text()
    if pasted not in ("kept", "c"):
        raise AssertionError("text pasted after Ctrl+Shift+C: %r, expected 'kept' or the "
                             "selection 'c', not the whole text" % pasted)


def scenario_ctrl_v_pastes_at_the_caret_until_paste_is_used(d, folder):
    d.start()
    d.set_clipboard("XY")
    d.click_editor()
    d.type_text("abc")
    d.keys("Left")
    d.keys("ctrl+v")
    expect(d.editor_text(), "abXYc", "text after Ctrl+V before Paste")
    d.menu("Edit", "Paste")
    expect(d.editor_text(), "XY", "text after Paste")
    d.set_clipboard("new")
    d.type_text("123")
    d.keys("ctrl+v")
    expect(d.editor_text(), "new", "text after Ctrl+V once Paste was used")


def scenario_paste_without_text_on_the_clipboard_empties_the_editor(d, folder):
    d.skip_unless("non_text_clipboard", "needs a picture on the clipboard")
    d.start()
    for case, fill in (("an empty text item", lambda: d.set_clipboard("")),
                       ("only a picture", d.set_clipboard_non_text)):
        d.click_editor()
        d.type_text("abc")
        fill()
        d.menu("Edit", "Paste")
        expect(d.editor_text(), "", "text after Paste with %s on the clipboard" % case)


def scenario_paste_from_an_owner_that_never_answers_asks_once(d, folder):
    # Each unanswered request holds the window for the system's whole wait:
    # Paste asks once, then gives up with empty text.
    d.skip_unless("mute_clipboard_owner", "needs a clipboard owner that never answers")
    start_typing(d, "abc")
    d.take_clipboard_without_answering()
    d.menu("Edit", "Paste")
    expect(d.editor_text(), "", "text after Paste from an owner that never answers")
    expect(len(d.mute_owner_requests()), 1, "requests that one Paste sent to the owner")


def scenario_copy_all_of_an_empty_editor_leaves_an_empty_text(d, folder):
    d.start()
    d.set_clipboard("old contents")
    d.menu("Edit", "Copy All")
    wait_clipboard(d, "", "clipboard after Copy All of an empty editor")


# ------------------------------------------------------------------ date

DATE_CASES = [
    ("an ordinary day", "2024-03-05 10:00:00", "03/05/2026"),
    ("a leap day, two years on not one", "2024-02-29 10:00:00", "02/28/2026"),
    ("two years on is past 2038-01-19 03:14:07", "2036-01-19 03:14:08", "00/00/0000"),
]


def scenario_date_stamps_two_years_on(d, folder):
    d.skip_unless("clock", "needs the program's clock set")
    for case, clock, stamp in DATE_CASES:
        start_typing(d, "old text", clock=clock)
        d.menu("Edit", "Date")
        expect(d.editor_text(), stamp, "Date on %s (%s)" % (case, clock))
        d.stop()


# ------------------------------------------------------------------ open


def scenario_open_cancelled_says_so_and_changes_nothing(d, folder):
    start_typing(d, "keep")
    d.menu("File", "Open...")
    d.file_dialog(OPEN_TITLE)
    d.cancel_dialog()
    expect_message(d, OPEN_FAILED, "message after a cancelled Open")
    expect(d.caption(), CAPTION, "caption after a cancelled Open")
    expect(d.editor_text(), "keep", "text after a cancelled Open")


def scenario_open_of_a_missing_file_says_so(d, folder):
    start_typing(d, "keep")
    open_file(d, os.path.join(folder, "no such file.txt"))
    expect_message(d, OPEN_FAILED, "message after opening a missing file")
    expect(d.caption(), CAPTION, "caption after a failed Open")
    expect(d.editor_text(), "keep", "text after a failed Open")


def scenario_open_of_a_file_the_editor_cannot_hold_keeps_the_text(d, folder):
    # Memory runs out on the way into the editor: the typed text, the caret
    # and the caption stay, and Open says it could not open the file.
    start_typing(d, "typed words")
    path = d.file_the_editor_cannot_hold(folder)
    open_file(d, path)
    expect_message(d, OPEN_FAILED, "message after opening a file the editor cannot hold")
    expect(d.caption(), CAPTION, "caption after a file the editor cannot hold")
    d.type_text("!")
    expect(d.editor_text(), "typed words!", "text after a file the editor cannot hold")


def large_lines(size):
    """ASCII lines of six to fourteen words ending in CR LF, `size` bytes
    or a few more."""
    words = ("the quick brown fox jumps over a lazy dog while seven bold wizards quietly pack boxes of "
             "liquor jugs for an old market").split()
    lines, total, i = [], 0, 0
    while total < size:
        line = " ".join(words[(i + k * 3) % len(words)] for k in range(6 + (i * 7) % 9)) + "\r\n"
        lines.append(line)
        total += len(line)
        i += 1
    return "".join(lines)


def scenario_open_of_a_large_file_keeps_the_window_answering(d, folder):
    # The editor takes seconds for a text of megabytes (Wine's rich edit):
    # meanwhile the window answers the window manager, so that it is never
    # "not responding", and takes no input; then the whole text is there.
    d.skip_unless("slow_large_texts", "needs an editor that takes seconds for a large text")
    start_typing(d, "typed words")
    text = large_lines(4000000)
    open_file(d, write(folder, "large.txt", text.encode()))
    if d.answers_while_text_goes_in(len(text)) == 0:
        raise AssertionError("the window never answered the window manager while the text went in")
    expect(d.caption(), CAPTION, "caption after opening a large file")
    expect(d.editor_text() == text, True, "the large file's text whole in the editor")
    d.type_text("!")
    expect(d.editor_text()[:10], "!" + text[:9], "the start of the text after typing")


# Files as other programs write them; the editor hands every line break back
# as CR LF.
OPEN_CASES = [
    ("LF line breaks", b"one\ntwo\nthree", "one\r\ntwo\r\nthree"),
    ("lone CR line breaks", b"one\rtwo\rthree", "one\r\ntwo\r\nthree"),
    ("CR LF line breaks", b"one\r\ntwo\r\nthree", "one\r\ntwo\r\nthree"),
    ("UTF-8 of accents, CJK and an emoji", "h\u00e9llo \u65e5\u672c \U0001F600".encode(),
     "h\u00e9llo \u65e5\u672c \U0001F600"),
    ("a stray continuation byte", b"a\x80b", "a?b"),
    ("the byte 0xFF", b"a\xffb", "a?b"),
    ("a lead byte whose next byte does not continue it", b"a\xc3(b", "a\ufffd(b"),
    ("a three-byte unit cut short by the end", b"ab\xe2\x82", "ab"),
    ("a zero byte, which ends the text", b"A\x00B", "A"),
    ("a byte-order mark, which stays", b"\xef\xbb\xbfhi", "\ufeffhi"),
]


def scenario_open_shows_the_file_decoded(d, folder):
    d.start()
    for i, (case, data, text) in enumerate(OPEN_CASES):
        open_file(d, write(folder, "case%d.txt" % i, data))
        expect(d.editor_text(), text, "text after opening a file with %s" % case)


def files_below(root):
    return sorted(os.path.relpath(os.path.join(top, name), root)
                  for top, folders, files in os.walk(root) for name in folders + files)


def scenario_open_and_save_keep_no_state_between_runs(d, folder):
    # The program writes only the files the user picks and reads no
    # settings: not even the file dialog's history or last folder.
    d.skip_unless("private_home", "needs the program's home folder set")
    home = os.path.join(folder, "home")
    os.mkdir(home)
    d.use_home(home)
    work = os.path.join(folder, "work")
    os.mkdir(work)
    start_typing(d, "words")
    open_file(d, write(work, "in.txt", b"read"))
    save_file(d, os.path.join(work, "out.txt"))
    d.menu("File", "Quit")
    expect(d.wait_exit(), 0, "exit code after Quit")
    expect(files_below(home), [], "files left in the home folder after Open, Save and Quit")

    # Settings as the toolkit's file dialog leaves them, naming a folder as
    # a place of its own and as the last one visited: no dialog shows it.
    planted = os.path.join(work, "planted place")
    os.mkdir(planted)
    url = "file://" + planted.replace(" ", "%20")
    config = os.path.join(home, ".config")
    os.mkdir(config)
    settings = write(config, "QtProject.conf", (
        "[FileDialog]\nhistory=%s\nlastVisited=%s\nqtVersion=6.4.2\nshortcuts=file:, %s\n"
        "sidebarWidth=90\nviewMode=Detail\n" % (url, url, url)).encode())
    planted_settings = read(settings)
    d.start()
    d.menu("File", "Open...")
    d.file_dialog(OPEN_TITLE)
    if d.file_dialog_shows("planted place"):
        raise AssertionError("the open dialog shows a folder named only by a settings file")
    d.cancel_dialog()
    expect_message(d, OPEN_FAILED, "message after a cancelled Open")
    d.menu("File", "Quit")
    expect(d.wait_exit(), 0, "exit code after Quit")
    expect(files_below(home), [".config", os.path.join(".config", "QtProject.conf")],
           "files in the home folder after a second run")
    expect(read(settings), planted_settings, "the settings file after a second run")


# ------------------------------------------------------------------ save


def scenario_save_cancelled_says_so(d, folder):
    start_typing(d, "keep")
    d.menu("File", "Save")
    d.file_dialog(SAVE_TITLE)
    d.cancel_dialog()
    expect_message(d, SAVE_FAILED, "message after a cancelled Save")
    expect(d.caption(), "-Ruvo", "caption after a cancelled Save")
    expect(os.listdir(folder), [], "files written by a cancelled Save")
    expect(d.editor_text(), "keep", "text after a cancelled Save")


def scenario_save_writes_the_text_and_names_the_file(d, folder):
    # Typed keys carry only ASCII reliably; the accented line comes by Paste.
    d.start()
    d.set_clipboard("line 1\nline \u00e9 2")
    d.menu("Edit", "Paste")
    path = os.path.join(folder, "list.txt")
    save_file(d, path)
    expect(d.caption(), d.native_path(path) + "-Ruvo", "caption after Save")
    wait_for(lambda: read(path).endswith(b"\r\n"), "the saved file to be written")
    expect(read(path), "line 1\r\nline \u00e9 2\r\n".encode(), "bytes of the saved file")


def scenario_save_then_open_adds_one_line_break(d, folder):
    start_typing(d, "abc")
    path = os.path.join(folder, "round.txt")
    save_file(d, path)
    wait_for(lambda: os.path.exists(path) and read(path) == b"abc\r\n", "the saved file")
    open_file(d, path)
    expect(d.editor_text(), "abc\r\n", "text after saving and opening again")


def scenario_save_over_an_existing_file_replaces_it(d, folder):
    path = write(folder, "old.txt", b"an older and much longer content\r\n")
    start_typing(d, "new")
    save_file(d, path)
    if not d.no_message():
        raise AssertionError("a question or message appeared when saving over a file: %r" % (d.message(),))
    wait_for(lambda: read(path) == b"new\r\n", "the old file to be replaced by the new text")


def scenario_save_to_a_full_disk_says_so(d, folder):
    # The file can be made, but no byte of the text fits: the save must say
    # so rather than pass for a success.
    d.skip_unless("full_device", "needs a full disk")
    start_typing(d, "lost words")
    path = d.full_device_path()
    d.menu("File", "Save")
    d.file_dialog(SAVE_TITLE)
    d.choose_path(path)
    expect_message(d, SAVE_FAILED, "message after saving to a full disk")
    expect(d.caption(), path + "-Ruvo", "caption after saving to a full disk")
    d.type_text("!")
    expect(d.editor_text(), "lost words!", "text after saving to a full disk")


# ------------------------------------------------- the desktop's dialog


def scenario_open_and_save_through_the_desktops_file_dialog(d, folder):
    # Where the desktop has a file dialog of its own, the program shows that
    # one, shaped by the same arguments.
    d.skip_unless("desktop_file_dialog", "needs a desktop with a file dialog of its own")
    d.use_desktop_file_dialog()
    start_typing(d, "saved")
    path = write(folder, "old.txt", b"an older and longer content\r\n")
    d.menu("File", "Save")
    d.file_dialog(SAVE_TITLE)
    if not d.file_dialog_is_the_desktops():
        raise AssertionError("the save dialog is the toolkit's own, not the desktop's")
    expect(d.file_dialog_name(), "nonamed.txt", "the save dialog's proposed name")
    d.choose_path(d.native_path(path))
    wait_for(lambda: d.caption() == d.native_path(path) + "-Ruvo", "the caption to name %s" % path)
    wait_for(lambda: read(path) == b"saved\r\n", "the old file to be replaced without a question")
    if not d.no_message():
        raise AssertionError("a message after saving over a file: %r" % (d.message(),))

    d.menu("File", "Open...")
    d.file_dialog(OPEN_TITLE)
    if not d.file_dialog_is_the_desktops():
        raise AssertionError("the open dialog is the toolkit's own, not the desktop's")
    d.cancel_dialog()
    expect_message(d, OPEN_FAILED, "message after cancelling the desktop's open dialog")
    open_file(d, write(folder, "lines.txt", b"one\ntwo"))
    expect(d.editor_text(), "one\r\ntwo", "text opened through the desktop's dialog")


def scenario_close_request_during_save_ends_after_the_save(d, folder):
    start_typing(d, "abc")
    d.menu("File", "Save")
    d.file_dialog(SAVE_TITLE)
    d.close_request()
    path = os.path.join(folder, "last.txt")
    d.choose_path(d.native_path(path))
    try:
        code = d.wait_exit()
    except DriverError:
        raise AssertionError("the program kept running after the close request made during Save") from None
    expect(code, 0, "exit code after the close request made during Save")
    expect(read(path), b"abc\r\n", "bytes saved before the program ended")
