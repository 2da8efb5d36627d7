// The file tests' platform parts on Linux.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/core/files_support.h"

namespace files_test {
namespace {

// Gives the file tests the conditions they need on Linux: a file locked by another process, an
// unprivileged user, private mounts, limits on memory and file size, and files that aren't
// regular. Whatever would change the test process for good is done in a forked child through
// inChild, which sends the outcome back as text over a pipe. A condition the system refuses is
// reported by an empty optional, false or a note in brackets, so that the caller can tell it from
// a real result.
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;
constexpr int KILLED_SLOT = 9;  // a file number of the child's own

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// The child takes the lock and reports it through the first pipe, and the constructor waits for
// that byte, so the lock is already held or refused when it returns. The second pipe keeps the
// child alive until the destructor closes it.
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
    // The child closed its own write end above; with that still open, this read would never see
    // the end of the pipe.
    char ignored;
    (void)!::read(release[0], &ignored, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  process_ = child;
  char locked = 'n';
  // When the fork failed, no writer is left, the read returns 0 and holding_ stays as it was.
  if (child > 0 && ::read(ready[0], &locked, 1) == 1) holding_ = locked == 'y';
  ::close(ready[0]);
}

// The pipe must be closed before the wait: the child ends only when it sees the close, so the
// other order would hang.
HeldFile::~HeldFile() {
  closeDescriptor(release_);
  if (process_ > 0) ::waitpid(static_cast<pid_t>(process_), nullptr, 0);
}

namespace {

// Runs `body` in a forked child once `prepare` has succeeded there, and
// returns what the child said: the body's text, `refusal` when preparing
// failed, and a note when the child ended by a signal.
std::string inChild(const std::function<bool()>& prepare, const char* refusal,
                    const std::function<std::string()>& body) {
  int result[2];
  if (::pipe(result) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    // The body runs on the child's copy of memory, so a test failure recorded there never reaches
    // the parent. It must return what it finds as text.
    const std::string said = prepare() ? body() : std::string(refusal);
    (void)!::write(result[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(result[1]);
  // The pipe is read to its end before the child is waited for. The other way round, a text larger
  // than the pipe holds would block the child's write and the parent's wait for ever.
  std::string said;
  char piece[256];
  ssize_t got;
  while ((got = ::read(result[0], piece, sizeof piece)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) said.append(piece, static_cast<std::size_t>(got));
  }
  ::close(result[0]);
  // Zero reads as a normal exit, so a failed fork gives an empty text and no note about a signal.
  int how = 0;
  if (child > 0) ::waitpid(child, &how, 0);
  if (!WIFEXITED(how)) said += "(the child ended by signal " + std::to_string(WTERMSIG(how)) + ")";
  return said;
}

}  // namespace

std::optional<std::string> onAFileWhoseReadsWait(
    const std::function<std::string(const fs::path&)>& body) {
  const fs::path waits = "/proc/kmsg";
  // Reads of the kernel log wait while there is nothing new in it, and reading it this way takes
  // privileges, so other users get no result.
  if (::geteuid() != 0 || ::access(waits.c_str(), R_OK) != 0) return std::nullopt;
  // A read that blocks is ended by SIGALRM, which the caller sees.
  return inChild([] { return ::alarm(60), true; }, "", [&] { return body(waits); });
}

std::string asOrdinaryUser(const std::function<std::string()>& body) {
  return inChild(
      [] {
        // The user id goes last, because once it isn't root's the process may no longer change its
        // groups. A process that isn't root already counts as ordinary and stays as it is.
        return ::geteuid() != 0 ||
               (::setgroups(0, nullptr) == 0 && ::setgid(NOGROUP) == 0 && ::setuid(NOBODY) == 0);
      },
      "(could not drop to nobody)", body);
}

// The child always drops to an unprivileged user, or says it could not.
bool modesBind(const fs::path&) { return true; }

void openToOrdinaryUser(const fs::path& folder) {
  fs::permissions(folder, fs::perms::all);
  // Every folder above the temporary one is at least searchable already.
  fs::permissions(folder.parent_path(), fs::perms::others_exec, fs::perm_options::add);
}

// A failure is thrown by fs::permissions, so returning at all means the mode was set.
bool setMode(const fs::path& path, fs::perms mode) {
  fs::permissions(path, mode);
  return true;
}

namespace {

// The flush sends the text to the kernel before the state is tested; without it a refused write to
// a /proc file would go unnoticed.
bool writeWhole(const char* path, const std::string& text) {
  std::ofstream out(path);
  return static_cast<bool>(out << text << std::flush);
}

// A mount namespace of the process's own: as root directly, otherwise in a
// user namespace where the process is root over its own files.
bool ownMountNamespace() {
  // Both ids are read before unshare, since in a new user namespace they show as the overflow id
  // until the maps are written.
  const uid_t user = ::geteuid();
  const gid_t group = ::getegid();
  // The map "0 1000 1" makes user 1000 outside appear as root inside, for a range of one id. An
  // unprivileged process must deny setgroups before the kernel accepts its gid_map.
  if (user == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
  } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
             !writeWhole("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
             !writeWhole("/proc/self/setgroups", "deny") ||
             !writeWhole("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
    return false;
  }
  // Mounts made from here on stay in this namespace.
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

std::optional<std::string> withPrivateMounts(const std::function<std::string()>& body) {
  constexpr const char* REFUSED = "(no private mounts)";
  const std::string said = inChild(ownMountNamespace, REFUSED, body);
  // The refusal is recognised by its text, so a body must not return the same words.
  if (said == REFUSED) return std::nullopt;
  return said;
}

// Call this inside withPrivateMounts, so that the mount vanishes with the child. The size is
// rounded up to whole pages: 5000 bytes become 8192 with pages of 4096.
bool mountSmallDisk(const fs::path& folder, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A bind mount needs an existing target of the same kind, a file over a file or a folder over a
// folder.
bool mountOver(const fs::path& source, const fs::path& target) {
  return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

std::optional<std::string> killedWhileSaving(const fs::path& file, std::size_t units,
                                             std::uint64_t limit) {
  const std::string said = inChild(
      [limit] {
        // The system's SIGXFSZ would otherwise leave a core file behind.
        const rlimit noCore{0, 0};
        const rlimit size{limit, limit};
        return ::setrlimit(RLIMIT_CORE, &noCore) == 0 && ::setrlimit(RLIMIT_FSIZE, &size) == 0;
      },
      "(no file size limit)",
      [&] {
        if (kit::createForWriting(KILLED_SLOT, textOf(file)) == 0) return std::string("no create");
        // A write beyond the limit ends the child by SIGXFSZ; if none happens in this call, the
        // SIGKILL after it does. Either way the file is never released.
        kit::writeLine(KILLED_SLOT, kit::Text(units, u'n'));
        ::raise(SIGKILL);
        return std::string("not killed");
      });
  // A killed child has sent no text, so the note is the whole answer. Anything else, such as "no
  // create", is returned unchanged.
  if (said == "(the child ended by signal " + std::to_string(SIGXFSZ) + ")")
    return "killed part-way through writeLine";
  if (said == "(the child ended by signal " + std::to_string(SIGKILL) + ")")
    return "killed before releaseFile";
  return said;
}

// The present flags are read first so that the others survive the change. A file can't be deleted
// while it is append-only, so the flag has to be cleared before cleaning up.
bool setAppendOnly(const fs::path& path, bool appendOnly) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (set) {
    flags = appendOnly ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return set;
}

// lstat reports on a symbolic link itself, not on its target.
std::string ownerOf(const fs::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return "(none)";
  return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
}

bool giveToOrdinaryUser(const fs::path& path) {
  return ::geteuid() == 0 && ::chown(path.c_str(), NOBODY, NOGROUP) == 0;
}

bool closeToOrdinaryUser(const fs::path& folder) {
  // This is mode 0555: the folder can be listed and entered, but an ordinary user can't create,
  // rename or remove anything in it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  return true;
}

bool setUserAttribute(const fs::path& path, const std::string& value) {
  return ::setxattr(path.c_str(), "user.ruvo-test", value.data(), value.size(), 0) == 0;
}

bool grantOrdinaryUserRead(const fs::path& path) {
  // A POSIX ACL as the kernel takes it: version 2, then entries of tag,
  // permissions and id (owner rw-, nobody r--, group r--, mask r--, other ---).
  struct Entry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
  };
  constexpr std::uint32_t ANY = 0xFFFFFFFF;
  // The kernel wants the entries in ascending order of tag, and a mask whenever a user is named.
  // With the version in front this makes 4 + 5 * 8 = 44 bytes.
  const Entry entries[] = {
      {0x01, 6, ANY}, {0x02, 4, NOBODY}, {0x04, 4, ANY}, {0x10, 4, ANY}, {0x20, 0, ANY}};
  std::string acl(4, '\0');
  acl[0] = 2;
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

std::string attributesOf(const fs::path& path) {
  char names[4096];
  const ssize_t length = ::listxattr(path.c_str(), names, sizeof names);
  std::string all;
  // The names lie end to end, each closed by a zero: after "user.a" at 0 the next starts at 7. A
  // failed listing has length -1, so the loop doesn't run and the result is empty.
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[1024];
    const ssize_t size = ::getxattr(path.c_str(), names + at, value, sizeof value);
    all += std::string(names + at) + "=" +
           (size >= 0 ? std::string(value, static_cast<std::size_t>(size)) : "(unreadable)") + "\n";
  }
  return all;
}

// Only what could be set up is added to paths, so a test that goes through them skips the rest by
// itself.
SpecialFiles::SpecialFiles(const fs::path& folder) {
  const fs::path silent = folder / "fifo-without-a-writer";
  const fs::path held = folder / "fifo-with-a-silent-writer";
  if (::mkfifo(silent.c_str(), 0600) == 0) paths.emplace_back("a FIFO without a writer", silent);
  if (::mkfifo(held.c_str(), 0600) == 0) {
    // Open for both, so a reader finds a writer that never writes.
    const int writer = ::open(held.c_str(), O_RDWR | O_NONBLOCK);
    if (writer >= 0) {
      handles_.push_back(writer);
      paths.emplace_back("a FIFO whose writer stays silent", held);
    }
  }
  paths.emplace_back("a device that never ends", "/dev/zero");
  paths.emplace_back("a device that swallows every byte", "/dev/null");
  const fs::path socketPath = folder / "socket";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict comparison leaves room for the closing zero that strcpy adds; with a longer path
  // the socket is left out.
  if (listener >= 0 && socketPath.native().size() < sizeof address.sun_path) {
    std::strcpy(address.sun_path, socketPath.c_str());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 1) == 0)
      paths.emplace_back("a socket", socketPath);
  }
  if (listener >= 0) handles_.push_back(listener);
}

SpecialFiles::~SpecialFiles() {
  for (const std::intptr_t handle : handles_) ::close(static_cast<int>(handle));
}

std::optional<std::string> withMemoryLimit(std::size_t extraBytes,
                                           const std::function<std::string()>& body) {
  return inChild(
      [extraBytes] {
        std::ifstream status("/proc/self/statm");
        std::size_t pages = 0;
        status >> pages;
        // The first number in statm is the size of the address space in pages. With 10000 pages of
        // 4096 bytes and 1048576 extra, the limit is 42008576 bytes. It is measured in the child,
        // whose own size is what counts.
        const rlimit limit{pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + extraBytes,
                           RLIM_INFINITY};
        return pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
      },
      "(no memory limit)", body);
}

// Linux has no hidden attribute, only the custom of a leading dot in the name, so nothing is
// changed and the answer is false.
bool makeHidden(const fs::path&) { return false; }

bool isHidden(const fs::path&) { return false; }

}  // namespace files_test
