// The file tests' platform parts on Linux.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/core/files_support.h"

namespace files_test {
namespace {

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

HeldFile::HeldFile(const fs::path& path) {
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(release) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &locked, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  process_ = child;
  char locked = 'n';
  if (child > 0 && ::read(ready[0], &locked, 1) == 1) holding_ = locked == 'y';
  ::close(ready[0]);
}

HeldFile::~HeldFile() {
  closeDescriptor(release_);
  if (process_ > 0) ::waitpid(static_cast<pid_t>(process_), nullptr, 0);
}

std::string asOrdinaryUser(const std::function<std::string()>& body) {
  int result[2];
  if (::pipe(result) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    std::string said;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(NOGROUP) != 0 || ::setuid(NOBODY) != 0)) {
      said = "(could not drop to nobody)";
    } else {
      said = body();
    }
    (void)!::write(result[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string said;
  char piece[256];
  ssize_t got;
  while ((got = ::read(result[0], piece, sizeof piece)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) said.append(piece, static_cast<std::size_t>(got));
  }
  ::close(result[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return said;
}

// The child always drops to an unprivileged user, or says it could not.
bool modesBind(const fs::path&) { return true; }

void openToOrdinaryUser(const fs::path& folder) {
  fs::permissions(folder, fs::perms::all);
  // Every folder above the temporary one is at least searchable already.
  fs::permissions(folder.parent_path(), fs::perms::others_exec, fs::perm_options::add);
}

bool setMode(const fs::path& path, fs::perms mode) {
  fs::permissions(path, mode);
  return true;
}

fs::path fullDevice() { return "/dev/full"; }

bool makeFifo(const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool makeHidden(const fs::path&) { return false; }

}  // namespace files_test
