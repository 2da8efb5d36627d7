// Whether Qt will find a display to show windows on, asked before the
// QApplication is made: without one, Qt ends the process with a fatal
// message about reinstalling and a core dump.
#pragma once

#include <string>

namespace kit::qt {

// What Qt's choice of a platform and its connection to a display read from
// the environment; an empty field stands for an unset variable.
struct DisplayEnvironment {
  std::string platform = {};        // QT_QPA_PLATFORM
  std::string sessionType = {};     // XDG_SESSION_TYPE
  std::string x11Display = {};      // DISPLAY
  std::string waylandDisplay = {};  // WAYLAND_DISPLAY
  std::string waylandSocket = {};   // WAYLAND_SOCKET
  std::string runtimeDir = {};      // XDG_RUNTIME_DIR

  static DisplayEnvironment ofProcess();
};

// Empty when one of the platforms that Qt will try can reach its display,
// or when one needs no display that Ruvo knows of (offscreen, minimal, vnc,
// eglfs...). Otherwise a sentence that says what is missing, for example
// "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)".
std::string missingDisplay(const DisplayEnvironment& environment);

}  // namespace kit::qt
