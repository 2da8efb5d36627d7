// The contract between the kit's portable core and a platform backend.
//
// The core (kit/core) implements the kit.h operations that need no user
// interface: eventCommand, eventControl, packRgb, the files, the dates, and
// releaseKit, whose order it owns. Each backend (kit/qt, kit/win32)
// implements every other kit.h operation and the release steps below, each
// one in the file of the same name in both backends.
// tests/check_backend_mirror.py holds that, and prints where each one is.
//
// A backend reports up only by posting events into the core's queue; it
// never calls program code. It may use the parts of kit/core and kit/os
// that this header includes, and no others (the same test holds that too).
#pragma once

#include "kit/core/dialog_arguments.h"
#include "kit/core/events.h"
#include "kit/core/line_breaks.h"
#include "kit/core/objects.h"
#include "kit/core/shortcuts.h"
#include "kit/core/utf16.h"
#include "kit/core/utf8_codec.h"
#include "kit/core/widget_utf8.h"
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
