// missingDisplay: the platforms that Qt will try, and whether each one's
// display answers, asked the way Qt's own plugins connect.
#include "kit/qt/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kit::qt {
namespace {

enum class Platform { X11, Wayland, Other };

// The platform plugins that Qt 6 tries, in turn: those that QT_QPA_PLATFORM
// names, or else the one that the session type asks for, then xcb.
std::vector<Platform> platformsToTry(const DisplayEnvironment& environment) {
  std::vector<Platform> platforms;
  if (environment.platform.empty()) {
    if (environment.sessionType == "wayland") platforms.push_back(Platform::Wayland);
    platforms.push_back(Platform::X11);
    return platforms;
  }
  std::string_view rest = environment.platform;
  for (;;) {
    const std::size_t end = rest.find(';');
    std::string_view name = rest.substr(0, end);
    name = name.substr(0, name.find(':'));  // a plugin's arguments follow a colon
    if (name == "xcb")
      platforms.push_back(Platform::X11);
    else if (name.starts_with("wayland"))
      platforms.push_back(Platform::Wayland);
    else if (!name.empty())
      platforms.push_back(Platform::Other);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return platforms;
}

// What became of one platform's display: reached, or the variable that
// names it and the name it holds (empty when the variable is unset).
struct Reach {
  bool reached = false;
  const char* variable = "";
  std::string name;
};

Reach reachX11(const DisplayEnvironment& environment) {
  Reach reach{false, "DISPLAY", environment.x11Display};
  if (reach.name.empty()) return reach;
  // NOTE: xcb_connect returns a connection in an error state instead of
  // null, and that one too must be disconnected.
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(reach.name.c_str(), nullptr), xcb_disconnect);
  reach.reached = xcb_connection_has_error(connection.get()) == 0;
  return reach;
}

class Socket {
 public:
  Socket() : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The compositor's socket, found as libwayland-client finds it.
Reach reachWayland(const DisplayEnvironment& environment) {
  Reach reach{false, "WAYLAND_DISPLAY", environment.waylandDisplay};
  // A connection handed over by whoever started the program: trying it
  // would use it up.
  if (!environment.waylandSocket.empty()) {
    reach.reached = true;
    return reach;
  }
  const std::string name = reach.name.empty() ? "wayland-0" : reach.name;
  std::string path = name;
  if (name.front() != '/') {
    if (environment.runtimeDir.empty()) return reach;
    path = environment.runtimeDir + '/' + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return reach;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const Socket compositor;
  reach.reached =
      compositor.fd() >= 0 &&
      connect(compositor.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  return reach;
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

DisplayEnvironment DisplayEnvironment::ofProcess() {
  return {variable("QT_QPA_PLATFORM"), variable("XDG_SESSION_TYPE"), variable("DISPLAY"),
          variable("WAYLAND_DISPLAY"), variable("WAYLAND_SOCKET"),   variable("XDG_RUNTIME_DIR")};
}

// Says no only where Qt would fail too: any platform that reaches its
// display, or that Ruvo cannot judge, lets Qt go ahead.
std::string missingDisplay(const DisplayEnvironment& environment) {
  std::vector<Reach> failed;
  for (const Platform platform : platformsToTry(environment)) {
    if (platform == Platform::Other) return {};
    Reach reach = platform == Platform::X11 ? reachX11(environment) : reachWayland(environment);
    if (reach.reached) return {};
    const auto sameDisplay = [&](const Reach& other) {
      return std::string_view(other.variable) == reach.variable;
    };
    if (std::ranges::none_of(failed, sameDisplay)) failed.push_back(std::move(reach));
  }
  if (failed.empty()) return {};

  std::string named;
  for (const Reach& reach : failed) {
    if (reach.name.empty()) continue;
    named += named.empty() ? "can't open the display \"" : ", nor the display \"";
    named += reach.name + "\" that " + reach.variable + " names";
  }
  if (!named.empty()) return named;

  // Nothing named a display that failed: say which of the two variables
  // that name one are unset.
  std::string unset;
  if (environment.x11Display.empty()) unset = "DISPLAY";
  if (environment.waylandDisplay.empty() && environment.waylandSocket.empty())
    unset += unset.empty() ? "WAYLAND_DISPLAY" : " and WAYLAND_DISPLAY";
  const bool both = unset.find(" and ") != std::string::npos;
  return "no display to show the window on (" + unset + (both ? " are unset)" : " is unset)");
}

}  // namespace kit::qt
