// Whether Qt will find a display, judged before the QApplication is made:
// against the test's own X display, a display number nobody serves, and a
// stand-in compositor's socket.
#include "kit/qt/display_check.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kit::qt::testing {
namespace {

// A display number with neither a socket nor a lock file of an X server.
std::string unservedDisplay() {
  // The loop has no upper bound; it ends at the first number from 9000 up that has neither file.
  // Either file alone is enough to pass a number over.
  for (int number = 9000;; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
        !std::filesystem::exists("/tmp/.X" + n + "-lock"))
      return ":" + n;
  }
}

// A socket that takes connections, as a compositor's does.
class ListeningSocket {
 public:
  // The outcome is kept in listening_ rather than thrown, so the test has to check listening()
  // before it relies on the socket.
  explicit ListeningSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the array, into a zeroed structure, keeps the path
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // Each step runs only if the one before succeeded. Nothing ever accepts: a client's connect
    // completes as soon as it is queued in the backlog.
    listening_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(fd_, 4) == 0;
  }
  ~ListeningSocket() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time.
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  bool listening() const { return listening_; }

 private:
  // Negative when socket() failed, in which case there is nothing to close.
  int fd_;
  bool listening_ = false;
};

// One row: the environment to judge, and the exact message expected from missingDisplay.
struct Case {
  const char* scenario;
  DisplayEnvironment environment;
  std::string missing;
};

TEST(DisplayCheck, SaysWhatIsMissingOnlyWhenNoPlatformCanShowAWindow) {
  const char* own = std::getenv("DISPLAY");
  // Checked before the std::string below is built from it, which a null pointer doesn't allow.
  ASSERT_NE(own, nullptr) << "the test runs on an X display of its own";
  const std::string served = own;
  const std::string unserved = unservedDisplay();
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const std::string folder = runtime.path().toStdString();
  // Declared after the temporary folder, so it is destroyed first: the socket is closed before the
  // folder holding its file is removed.
  const ListeningSocket compositor(folder + "/wayland-0");
  ASSERT_TRUE(compositor.listening());

  // Shared by the row with nothing set and the Wayland session that finds neither display.
  const std::string neither =
      "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)";
  // Fields a row doesn't name keep their defaults, so each row shows just the settings that matter
  // to it. Only wayland-0 exists in the folder; wayland-9 and folder/none are never made. For a
  // list such as wayland;xcb one usable platform is enough, and when all fail the message names
  // each display in turn.
  const std::vector<Case> cases = {
      {"offscreen needs no display", {.platform = "offscreen"}, ""},
      {"a platform with arguments that needs none", {.platform = "minimal:enable_fonts"}, ""},
      {"the first platform of a list needs none", {.platform = "offscreen;xcb"}, ""},
      {"nothing set at all", {}, neither},
      {"xcb asked for without DISPLAY",
       {.platform = "xcb", .waylandDisplay = "wayland-0", .runtimeDir = folder},
       "no display to show the window on (DISPLAY is unset)"},
      {"the test's own X display", {.x11Display = served}, ""},
      {"xcb with arguments on the test's display",
       {.platform = "xcb:nograb", .x11Display = served},
       ""},
      {"an X display that nobody serves",
       {.x11Display = unserved},
       "can't open the display \"" + unserved + "\" that DISPLAY names"},
      {"a Wayland session falls back to X",
       {.sessionType = "wayland", .x11Display = served, .runtimeDir = folder + "/none"},
       ""},
      {"a Wayland session with neither display",
       {.sessionType = "wayland", .runtimeDir = folder + "/none"},
       neither},
      {"the compositor's default socket", {.platform = "wayland", .runtimeDir = folder}, ""},
      {"a compositor socket named by its path",
       {.platform = "wayland-egl", .waylandDisplay = folder + "/wayland-0"},
       ""},
      {"a Wayland display that nobody serves",
       {.platform = "wayland", .waylandDisplay = "wayland-9", .runtimeDir = folder},
       "can't open the display \"wayland-9\" that WAYLAND_DISPLAY names"},
      {"a Wayland display name without XDG_RUNTIME_DIR",
       {.platform = "wayland", .waylandDisplay = "wayland-0"},
       "can't open the display \"wayland-0\" that WAYLAND_DISPLAY names"},
      {"no display of a list answers",
       {.platform = "wayland;xcb",
        .x11Display = unserved,
        .waylandDisplay = "wayland-9",
        .runtimeDir = folder},
       "can't open the display \"wayland-9\" that WAYLAND_DISPLAY names, nor the display \"" +
           unserved + "\" that DISPLAY names"},
      {"a connection handed over is not used up",
       {.platform = "wayland", .waylandSocket = "9"},
       ""},
  };
  // The whole message is compared, so a change of wording in missingDisplay has to be made here
  // too.
  for (const Case& c : cases) EXPECT_EQ(missingDisplay(c.environment), c.missing) << c.scenario;
}

}  // namespace
}  // namespace kit::qt::testing
