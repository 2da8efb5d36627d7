// Sends a window the close request a window manager sends (WM_DELETE_WINDOW).
#pragma once

namespace kit::qt::testing {

void sendCloseRequest(unsigned long nativeWindow);

}  // namespace kit::qt::testing
