// The contract between the kit's portable core and a platform backend.
//
// Every operation of kit/kit.h is either the core's or a backend's. Each
// section below is named after a file that both backends (kit/qt and
// kit/win32) have, and lists what that file defines: kit.h operations, by a
// using-declaration each (so that every name listed is one of kit.h's), and
// the steps declared here. A backend defines each of them in that file and
// nowhere else, and nothing more in namespace kit or kit::backend, nor
// anything in kit::core or kit::os; its other files (the Qt editor widget,
// Wine's workarounds) serve its own. The core defines the operations of its
// section, which no backend defines. tests/check_backend_mirror.py reads
// this header and holds all of that.
//
// The program calls a backend's operations directly; the core calls down
// into a backend only for the steps declared here: the system's next
// message and releaseKit's steps. A backend reports up only by
// posting events into the core's queue, uses of the core only what the last
// section names, and never calls program code.
#pragma once

#include "kit/kit.h"

namespace kit::backend {

// ---------------------------------------------------------------- init.cpp
// The toolkit set up, and everything let go again.

using kit::initKit;

// releaseKit's steps. The core's releaseKit (kit/core/release.cpp) takes
// them in this order, and releases the open files and the queued events
// between the windows and the fonts. The order of the object tables within
// a step is ObjectTables' (kit/core/object_tables.h).

// What every control shares (Qt: the shortcut filter and the editors'
// accessibility bridge; Win32: the editors' theme).
void releaseSharedResources();

// Every window with its menus, status bars, editors and shortcut tables,
// each control before the window that holds it.
void releaseWindows();

// The fonts, which no control draws with any more.
void releaseFonts();

// The backend's remaining state, and the toolkit itself on Qt.
void releaseState();

// ---------------------------------------------------------- event_pump.cpp
// The core's nextEvent takes the queue first and calls this when it is empty.

// Blocks, with no timeout, until the system has something for the program;
// translates a key press through the active window's shortcuts (the kit's
// own focus commands and Tab in a writable editor as kit/core/shortcuts.h
// says), handles what has arrived, and returns the system message's code,
// or 0 (Qt always, whose events the loop handles in a batch).
int handleSystemMessage();

// ----------------------------------------------------------- shortcuts.cpp

using kit::bindShortcut;

// --------------------------------------------------------- message_box.cpp

using kit::showMessage;

// -------------------------------------------------------------- window.cpp

using kit::makeWindow;
using kit::nativeWindowHandle;
using kit::setBackgroundColor;
using kit::setCaption;

// ---------------------------------------------------------------- menu.cpp

using kit::addMenuCommand;
using kit::addMenuHeading;
using kit::addMenuSeparator;
using kit::beginMenuBar;

// ---------------------------------------------------------- status_bar.cpp

using kit::addStatusField;
using kit::attachStatusBar;
using kit::setStatusFieldText;

// ---------------------------------------------------------------- font.cpp

using kit::nativeFontHandle;
using kit::openFont;

// -------------------------------------------------------------- editor.cpp

using kit::controlText;
using kit::makeEditor;
using kit::setControlFont;
using kit::setControlText;

// ------------------------------------------------------------- dialogs.cpp

using kit::askOpenPath;
using kit::askSavePath;

// ----------------------------------------------------------- clipboard.cpp

using kit::clipboardContents;
using kit::copyToClipboard;

// ---------------------------------------------------------------- the core
// The same on every platform, so no backend defines these (kit/core).

using kit::composeDate;
using kit::createForWriting;
using kit::eventCommand;
using kit::eventControl;
using kit::formatDateMask;
using kit::nextEvent;
using kit::nowDate;
using kit::openForReading;
using kit::packRgb;
using kit::readAllText;
using kit::releaseFile;
using kit::releaseKit;
using kit::shiftDate;
using kit::writeLine;

// ------------------------------------------------------- up into the core
// What a backend may use of kit/core and kit/os. Each backend file includes
// those of these headers that it uses, and no other of kit/core or kit/os:
//   kit/core/events.h            postEvent, the one way up (what the user
//                                did, queued for the program); takeEvent
//                                for the event pump
//   kit/core/objects.h           ObjectTable, the objects by number
//   kit/core/object_tables.h     ObjectTables, every kind's table, the
//                                current window, menu bar and status bar,
//                                and the order they are released in
//   kit/core/shortcuts.h         ShortcutTable, a window's shortcuts, the
//                                kit's own focus commands and the key that
//                                belongs to a writable editor
//   kit/core/status_fields.h     a status bar's fields and their height
//   kit/core/font_size.h         points to pixels
//   kit/core/colour.h            a window's background colour
//   kit/core/dialog_arguments.h  the file dialogs' arguments, shaped
//   kit/core/line_breaks.h       the forms a text takes for the controls
//   kit/core/utf16.h             how a text ends, surrogates
//   kit/core/widget_utf8.h       the Qt editor's bytes of a text
//   kit/os/memory_hints.h        hints about a large buffer being filled

}  // namespace kit::backend
