// The contract between the kit's portable core and a platform backend.
//
// The core (kit/core, standard C++ only) implements these kit.h operations
// for every platform: eventCommand, eventControl, packRgb, the five file
// operations, and the four date operations. Its platform-specific parts
// (opening a file without sharing, reading the local wall clock) are chosen
// by the build, not by #ifdef.
//
// Each backend (kit/qt, kit/win32) implements every other kit.h operation,
// and nothing more:
//   init.cpp         initKit, the release steps below
//   event_pump.cpp   nextEvent, shortcut translation, focus memory
//   shortcuts.cpp    bindShortcut (core table, then the platform's table)
//   window.cpp       makeWindow, nativeWindowHandle, setCaption,
//                    setBackgroundColor
//   menu.cpp         beginMenuBar, addMenuHeading, addMenuCommand,
//                    addMenuSeparator
//   status_bar.cpp   attachStatusBar, addStatusField, setStatusFieldText
//   font.cpp         openFont, nativeFontHandle
//   editor.cpp       makeEditor, setControlFont, setControlText, controlText
//   message_box.cpp  showMessage
//   dialogs.cpp      askOpenPath, askSavePath
//   clipboard.cpp    copyToClipboard, clipboardContents
//
// A backend reports up only by posting events into the core's queue; it
// never calls program code. What it may call in the core:
//   kit/core/events.h            postEvent, takeEvent, eventsWaiting, clearEvents
//   kit/core/shortcuts.h         ShortcutTable, decodeCombination
//   kit/core/objects.h           ObjectTable, one per kind of object
//   kit/core/dialog_arguments.h  shapeDialogArguments, fitsDialogBuffer
//   kit/core/files.h             releaseAllFiles
#pragma once

#include "kit/core/dialog_arguments.h"
#include "kit/core/events.h"
#include "kit/core/files.h"
#include "kit/core/objects.h"
#include "kit/core/shortcuts.h"
#include "kit/kit.h"

// releaseKit's steps. The core's releaseKit (kit/core/release.cpp) takes
// them in this order, and releases the open files and the queued events
// between the windows and the fonts.
namespace kit::backend {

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

}  // namespace kit::backend
