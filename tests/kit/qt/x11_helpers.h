// What the tests ask of the X server directly, as a desktop would.
#pragma once

namespace kit::qt::testing {

// Sends a window the close request a window manager sends (WM_DELETE_WINDOW).
void sendCloseRequest(unsigned long nativeWindow);

}  // namespace kit::qt::testing
