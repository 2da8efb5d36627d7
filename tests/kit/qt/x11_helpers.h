// What the tests ask of the X server directly, as a desktop would.
#pragma once

#include <string>
#include <vector>

namespace kit::qt::testing {

// The 32-bit items of a window's property, as a window manager reads them;
// empty when the window has no such property.
std::vector<long> windowProperty(unsigned long nativeWindow, const char* name);

// The names of the atoms that a window's property lists, as in
// _NET_WM_ALLOWED_ACTIONS; empty when the window has no such property.
std::vector<std::string> windowAtomNames(unsigned long nativeWindow, const char* name);

// Sends a window the close request a window manager sends (WM_DELETE_WINDOW).
void sendCloseRequest(unsigned long nativeWindow);

}  // namespace kit::qt::testing
