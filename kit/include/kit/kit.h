// The GUI runtime kit: the only interface the program uses for windows,
// controls, events, shortcuts, dialogs, files, the clipboard and dates.
//
// Objects are named by small numbers that the program chooses, counted per
// kind (window 0 and status bar 0 can coexist). The kit owns every object
// from its creation until releaseKit(). Texts are UTF-16 code units; where
// an operation takes a text, a zero unit inside it ends it.
//
// Both backends (Win32 and Qt) implement every operation below with the same
// observable behaviour; where the program can see a difference, the entry
// says so. Nothing here includes a platform header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

using Text = std::u16string;

// A system handle (HWND, HFONT, or the Qt object behind it). Only passed
// back into the kit; null when the object does not exist.
using NativeHandle = void*;

// ---------------------------------------------------------------- constants

// Event codes the program compares. The kit produces further codes (system
// messages), all distinct from these three.
inline constexpr int EVENT_GADGET = 13100;        // a control reported something
inline constexpr int EVENT_MENU = 13101;          // menu item or shortcut
inline constexpr int EVENT_CLOSE_WINDOW = 13116;  // close request on a window

// Key combination coding for bindShortcut: bits 0-15 the virtual-key code
// (a letter's capital: 0x43 for C), plus these modifier bits.
inline constexpr std::int32_t KEY_CODE_MASK = 0xFFFF;
inline constexpr std::int32_t KEY_SHIFT = 0x10000;
inline constexpr std::int32_t KEY_CONTROL = 0x20000;
inline constexpr std::int32_t KEY_ALT = 0x40000;

// readAllText flag: read to the end; low five bits 0 = the file's own format.
inline constexpr int READ_TO_END = 0x10000;

// Date values: seconds from 1970-01-01 00:00:00 of the local wall clock,
// every day 86,400 s, no time-zone offset. Valid 0 .. DATE_MAX.
using Date = std::int32_t;
inline constexpr Date NO_DATE = -1;
inline constexpr Date DATE_MAX = 2147483647;  // 2038-01-19 03:14:07
inline constexpr int UNIT_YEARS = 0;          // the only unit; others give NO_DATE

// makeWindow flags: a title bar with the system menu and the minimise and
// maximise buttons, and a border that sizes the window. The value is the
// Win32 window style of that frame, which the Win32 backend passes to the
// system as it is; every Qt window has that frame.
inline constexpr std::uint32_t WINDOW_SIZABLE_FRAME = 0x00CF0000;

// showMessage flag: one OK button, no icon.
inline constexpr int MESSAGE_OK = 0;
// showMessage's result: the box was closed, with its OK button, its close
// button, Return or Escape.
inline constexpr int MESSAGE_OK_CHOSEN = 1;

// addStatusField: the most fields a status bar holds.
inline constexpr int STATUS_FIELDS_MAX = 256;

// ------------------------------------------------------- kit and event loop

// Initialises every facility of the kit. Call once, before anything else.
// Returns nonzero on success; 0 when the system has nowhere to show a
// window, after writing one line that says what is missing to the standard
// error (Linux: no display that Qt can reach, as with DISPLAY and
// WAYLAND_DISPLAY unset). Nothing else may be called after a 0.
int initKit();

// Returns the next event code. Queued events come first, oldest first, and
// make their object number the one eventCommand()/eventControl() report.
// Otherwise blocks (no timeout, no polling) for the next system message,
// applies shortcut translation, dispatches it and returns a code of the
// kit's own that the program treats as nothing to do.
int nextEvent();

// The object number of the last event taken from the queue: the command
// identifier of an EVENT_MENU, the control number of an EVENT_GADGET. Both
// read the same value, kept while later calls return no queued event.
int eventCommand();
int eventControl();

// Binds a key combination on a window to a command identifier. An entry with
// the same key and modifiers is replaced, otherwise one is appended; the
// binding holds from the next key press. Returns nonzero on success, 0 when
// the window does not exist. Every window starts with the kit's own entries
// for Tab and Shift+Tab, which move the focus outside the editor (there Tab
// is typed) and never reach the program.
int bindShortcut(int window, std::int32_t combination, int command);

// Shows a modal message box with one OK button and no icon, owned by the
// foreground window when it is the program's; the program's other windows
// take no input meanwhile, and the focus returns afterwards. Returns
// MESSAGE_OK_CHOSEN (Win32: 0 when the box cannot be shown).
int showMessage(const Text& title, const Text& text, int flags = MESSAGE_OK);

// Destroys every kit object: controls' shared resources, windows with their
// menus, status bars, editors and shortcut tables, open files, queued
// events, fonts (after the controls that use them), then the kit's memory.
void releaseKit();

// ------------------------------------------------------- window and controls

// Makes a visible, active top-level window whose client area would be
// innerWidth x innerHeight without a menu bar, its frame's top-left at
// (x, y), with the frame of the flags (WINDOW_SIZABLE_FRAME). Controls made
// afterwards go into it. Returns its handle, null on failure.
NativeHandle makeWindow(int window, int x, int y, int innerWidth, int innerHeight,
                        const Text& caption, std::uint32_t flags);

// The window's system handle, null when there is no such window.
NativeHandle nativeWindowHandle(int window);

// Sets a window's title-bar text. Does nothing for an unknown window.
void setCaption(int window, const Text& caption);

// Colour value red + green * 256 + blue * 65536, components added unmasked.
std::uint32_t packRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue);

// Paints the window's client area outside its controls in a colour from the
// next repaint on. Nothing happens when the colour is already the window's.
void setBackgroundColor(int window, std::uint32_t colour);

// Makes an empty menu bar on the window of that handle and makes it the
// current menu. Returns its handle, null on failure.
NativeHandle beginMenuBar(int menu, NativeHandle window);

// Appends a drop-down with that text to the current menu bar; items added
// afterwards go into it. Texts are shown as given: no access-key markers.
NativeHandle addMenuHeading(const Text& text);

// Appends an item to the current drop-down; choosing it queues EVENT_MENU
// with the command identifier.
int addMenuCommand(int command, const Text& text);

// Appends a separator line to the current drop-down.
int addMenuSeparator();

// Makes an empty status bar docked at the bottom of the window across its
// full width, relaid on every resize, and makes it the current one.
NativeHandle attachStatusBar(int statusBar, NativeHandle window);

// Appends a field of that width in pixels to the current status bar (at most
// STATUS_FIELDS_MAX fields; further appends are ignored). Returns nonzero
// when appended.
int addStatusField(int width);

// Shows a text, left-aligned, in a sunken field of a status bar.
void setStatusFieldText(int statusBar, int field, const Text& text);

// Makes a font of a face and a size in points; a missing face is replaced by
// the system's substitute. Returns nonzero on success, 0 on failure.
int openFont(int font, const Text& face, int points);

// The font's system handle, null when the font does not exist.
NativeHandle nativeFontHandle(int font);

// Makes the multi-line plain-text editor inside the current window, at
// (x, y) with that size: no wrap, scroll bars as needed, no length limit,
// Tab inserts a tab. It reports typing and focus changes as EVENT_GADGET
// with its number. Returns its handle, null on failure.
NativeHandle makeEditor(int control, int x, int y, int width, int height);

// Shows the control's whole text in the font of that handle (null gives the
// system font), in the automatic text colour.
void setControlFont(int control, NativeHandle font);

// Replaces the control's whole text; every CR LF, lone CR and lone LF
// becomes one line break. Scrolls to the start. Queues no event. The kit
// takes the text over: pass a large one with std::move, so that it is not
// held twice. Returns nonzero when the control holds the new text. A text
// the control cannot take whole (memory runs out, the control cuts it
// short; on Wine, more than its room) returns 0 and leaves the old text,
// caret, view and undo steps as they were; so does an unknown control.
// Win32: a text that is not empty goes into a new control, which then takes
// the old one's place; the handle from makeEditor no longer names it.
int setControlText(int control, Text text);

// The control's whole text, CR LF between lines and none added at the end.
// Empty for an empty or unknown control. No text (std::nullopt) when the
// text cannot be copied out of the control (memory runs out); the control
// keeps it all the same.
std::optional<Text> controlText(int control);

// ------------------------------------------------------------- file dialogs

// Modal open/save dialogs. pattern holds pairs "description|filter|...";
// patternIndex 0 selects the first filter. defaultFile is split at its last
// backslash (not the first character) into starting folder and proposed
// name. Return the chosen full path, or empty text on cancel or failure
// (including a path longer than 259 characters). Neither asks before an
// existing file is chosen; the open dialog accepts a name that does not exist.
Text askOpenPath(const Text& title, const Text& defaultFile, const Text& pattern, int patternIndex);
Text askSavePath(const Text& title, const Text& defaultFile, const Text& pattern, int patternIndex);

// ------------------------------------------------------------------ files

// Opens an existing file for reading only, shared with nobody. Refuses an
// empty path, a missing file, anything but a regular file (a folder, a
// FIFO, a socket, a device: none of them can block the program), an
// unreadable file and one that another program holds (Linux: an exclusive
// flock). Returns nonzero on success; on failure the number stays free. A
// number in use is released first.
int openForReading(int file, const Text& path);

// Claims a regular file for writing, shared with nobody: an existing file
// (one that may only be written, a hidden or system file among them) is held
// but not changed, and the text goes to a new file beside it, which takes
// its place at releaseFile. A file that another program holds, a FIFO,
// socket or device, and a file that nobody may write (mode without write
// bits, read-only attribute) are refused, even for root or an administrator.
// A symbolic link is followed. Returns nonzero on success, 0 otherwise.
// Where a replace cannot keep the file what it is (more than one hard link,
// an owner or group the process may not give the new file, a file system or
// mount that will not rename over it) the finished new text is copied into
// the file at releaseFile; in a folder that may not be written, the file is
// emptied at once and written in place.
int createForWriting(int file, const Text& path);

// Reads from the current position to the end and decodes it as a document:
// nothing from the first zero byte on, "?" for stray bytes, U+FFFD per
// ill-formed UTF-8 subpart. Empty text for an unknown file or one opened for
// writing; also when the file cannot be read to its end or memory runs
// out, and then releaseFile reports the failure.
Text readAllText(int file, int flags);

// Appends the text in UTF-8 (an unpaired surrogate becomes U+FFFD) and then
// CR LF. Returns the bytes written for the line break (2), or 0 when any
// byte of the line could not be written, the file is unknown or open for
// reading. After one failed write, later bytes are dropped.
int writeLine(int file, const Text& text);

// Writes out what is buffered, closes the file and frees its number. A file
// being written then takes its new text whole, flushed to the disk, with the
// old file's permissions, owner and attributes; if any byte could not be
// written, or the flush or the replace fails, the old file stays byte for
// byte, a new one is not made, and nothing is left beside either. Returns
// nonzero only when every read and write since the file was opened, that
// write-out, the flush and the replace (or close) succeeded.
int releaseFile(int file);

// -------------------------------------------------------------- clipboard

// Replaces the clipboard's contents with one plain-text item. Returns
// nonzero when placed; 0 leaves the old contents (clipboard busy, no memory).
int copyToClipboard(const Text& text);

// The clipboard's plain text up to its first zero unit, or empty text.
// The clipboard is not changed.
Text clipboardContents();

// ------------------------------------------------------------------ dates

// The local wall clock now, or NO_DATE outside 1970-01-01 .. DATE_MAX.
Date nowDate();

// The date value of those fields, or NO_DATE when they are out of range or
// name no real moment (31 April, 29 February of a common year, second 60).
Date composeDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                 std::int32_t minute, std::int32_t second);

// The date moved by an amount of a unit. UNIT_YEARS moves 12 months per
// year; a day missing in the target month falls back to the month's last
// day. NO_DATE in, or a result out of range, gives NO_DATE.
Date shiftDate(Date date, int unit, std::int32_t amount);

// The mask with %yyyy %yy %mm %dd %hh %ii %ss (any case) replaced by the
// date's fields; every field of NO_DATE is 0. Other characters are copied.
Text formatDateMask(const Text& mask, Date date);

}  // namespace kit
