// Saves on POSIX systems. The new text goes to an unnamed file in the old
// file's folder (O_TMPFILE), or to a hidden named one where the file system
// has none; at commit it is flushed, given the old file's owner, extended
// attributes and mode, and renamed over the old file, and the folder is
// flushed. Until then the old file stays as it was, locked against others.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "native_file.h"
#include "posix_claim.h"
#include "replacing_file.h"

namespace kit::os {
namespace {

enum class Way {
  Replace,  // the new file is renamed over the old one
  CopyIn,   // the new file, once whole, is copied into the old one
  InPlace,  // the old file is emptied and written (no new file can be made)
};

// Where symbolic links at the end of a path lead; a link to nothing names
// the file that the save creates. Empty when the links go round in a loop.
std::string followLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || length >= PATH_MAX) return path;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target
                                                               : path.substr(0, slash + 1) + target;
  }
  return std::string();
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A name for the new file that no other file in the folder has yet.
std::string unusedName() {
  static std::random_device random;
  char name[32];
  std::snprintf(name, sizeof name, ".ruvo-save-%08x", static_cast<unsigned>(random()));
  return name;
}

// Errors with which a file system or a folder refuses to rename a file
// over another, when writing the file in place can still save it.
// NOTE: a file system without rename or hard links (some FUSE and network
// ones) says ENOSYS, EOPNOTSUPP, EINVAL or EPERM; a file mounted over another
// (a container's /etc/hosts) EBUSY; a sticky folder, for another's file, EPERM.
bool refusesRename(int error) {
  return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV || error == ENOSYS ||
         error == EOPNOTSUPP || error == EINVAL || error == EMLINK;
}

// A file's extended attribute names (each zero-terminated), or one value:
// asked for its size first, and again if it grew meanwhile.
template <typename Ask>
std::optional<std::string> askGrowing(Ask ask) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = ask(nullptr, 0);
    if (size <= 0) return size == 0 ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ask(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

std::string attributeNames(int fd) {
  return askGrowing([fd](char* data, std::size_t size) { return ::flistxattr(fd, data, size); })
      .value_or(std::string());
}

bool hasName(std::string_view names, std::string_view name) {
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    if (names.substr(at, end - at) == name) return true;
    at = end == std::string_view::npos ? names.size() : end + 1;
  }
  return false;
}

// Gives `to` the extended attributes of `from`, a POSIX ACL among them, and
// drops those `from` lacks (a default ACL the new file took from its
// folder). One the process may not set (trusted.*, security.*) stays as the
// system made it.
void copyAttributes(int from, int to) {
  const std::string names = attributeNames(from);
  for (std::size_t at = 0; at < names.size();
       at += std::char_traits<char>::length(&names[at]) + 1) {
    const char* name = &names[at];
    const auto value = askGrowing(
        [from, name](char* data, std::size_t size) { return ::fgetxattr(from, name, data, size); });
    if (value) ::fsetxattr(to, name, value->data(), value->size(), 0);
  }
  const std::string extra = attributeNames(to);
  for (std::size_t at = 0; at < extra.size();
       at += std::char_traits<char>::length(&extra[at]) + 1) {
    if (!hasName(names, &extra[at])) ::fremovexattr(to, &extra[at]);
  }
}

}  // namespace

struct ReplacingFile::Parts {
  NativeFile target;      // the old file, held; invalid for a new file
  NativeFile fresh;       // the new text; invalid when written in place
  NativeFile folder;      // where both are (a descriptor for the *at calls)
  std::string leaf;       // the file's name in the folder
  std::string freshName;  // the new file's name while it has one
  struct stat old {};     // the old file's owner, mode and links
  Way way = Way::Replace;

  Parts() = default;
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
  // A new file that did not take the old one's place goes.
  ~Parts() {
    if (!freshName.empty()) ::unlinkat(folderFd(), freshName.c_str(), 0);
  }

  int folderFd() const { return static_cast<int>(folder.handle()); }
  int freshFd() const { return static_cast<int>(fresh.handle()); }

  bool openFolder(const std::string& path);
  bool openFresh(mode_t mode);
  bool nameFresh();
  bool keepOwnerAndMode();
  enum class Renamed { Done, Refused, Failed };
  Renamed renameOverOld();
};

bool ReplacingFile::Parts::openFolder(const std::string& path) {
  const int flags = O_DIRECTORY | O_CLOEXEC;
  int fd = posix::openRetrying(path, O_RDONLY | flags);
  // A folder that may be searched but not read still takes the new file;
  // only its flush is then left to the system.
  if (fd < 0 && errno == EACCES) fd = posix::openRetrying(path, O_PATH | flags);
  folder = NativeFile::adopt(fd);
  return fd >= 0;
}

// Unnamed where the file system allows, so that a program that ends before
// the commit leaves nothing behind.
bool ReplacingFile::Parts::openFresh(mode_t mode) {
  int fd;
  do {
    fd = ::openat(folderFd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  // NOTE: a kernel or file system without O_TMPFILE says EISDIR, EINVAL or
  // EOPNOTSUPP.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    if (errno != EISDIR && errno != EINVAL && errno != EOPNOTSUPP && errno != EEXIST &&
        errno != EINTR)
      break;
    const std::string name = unusedName();
    fd = ::openat(folderFd(), name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW,
                  mode);
    if (fd >= 0) freshName = name;
  }
  fresh = NativeFile::adopt(fd);
  return fd >= 0;
}

// Links the unnamed new file into the folder, so that rename() can move it.
bool ReplacingFile::Parts::nameFresh() {
  if (!freshName.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(freshFd());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = unusedName();
    int linked = ::linkat(AT_FDCWD, self.c_str(), folderFd(), name.c_str(), AT_SYMLINK_FOLLOW);
    // NOTE: without /proc only AT_EMPTY_PATH can link it, and only for a
    // process that may search every folder.
    if (linked != 0 && errno == ENOENT) {
      linked = ::linkat(freshFd(), "", folderFd(), name.c_str(), AT_EMPTY_PATH);
    }
    if (linked == 0) {
      freshName = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The old file's owner and group, extended attributes and mode. False when
// the owner, group or mode cannot be kept: the file is then written in
// place, not handed to another owner.
bool ReplacingFile::Parts::keepOwnerAndMode() {
  struct stat now;
  if (::fstat(freshFd(), &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(freshFd(), old.st_uid, old.st_gid) != 0)
    return false;
  copyAttributes(static_cast<int>(target.handle()), freshFd());
  // After the owner: a change of owner clears the set-user-ID bits.
  return ::fchmod(freshFd(), old.st_mode & 07777) == 0;
}

ReplacingFile::Parts::Renamed ReplacingFile::Parts::renameOverOld() {
  if (!nameFresh()) {
    const int error = errno;
    return error == ENOSPC || error == EDQUOT || error == EIO || error == EROFS ? Renamed::Failed
                                                                                : Renamed::Refused;
  }
  if (::renameat(folderFd(), freshName.c_str(), folderFd(), leaf.c_str()) != 0) {
    return refusesRename(errno) ? Renamed::Refused : Renamed::Failed;
  }
  freshName.clear();  // it is the file now
  return Renamed::Done;
}

ReplacingFile::ReplacingFile() = default;
ReplacingFile::ReplacingFile(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept = default;
ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept = default;
ReplacingFile::~ReplacingFile() = default;

ReplacingFile ReplacingFile::create(const NativePath& path) {
  if (path.empty()) return ReplacingFile();
  const std::string name = followLinks(path);
  if (name.empty() || !posix::regularOrAbsent(name, true)) return ReplacingFile();
  auto parts = std::make_unique<Parts>();
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = posix::openRetrying(name, O_RDWR | common);
  // A file that may be written but not read gets a second, write-only try.
  if (fd < 0 && errno == EACCES) fd = posix::openRetrying(name, O_WRONLY | common);
  const bool isNew = fd < 0 && errno == ENOENT;
  if (!isNew) {
    parts->target = NativeFile::adopt(posix::claim(fd, true));
    if (!parts->target.valid() || ::fstat(static_cast<int>(parts->target.handle()), &parts->old))
      return ReplacingFile();
  }
  parts->leaf = leafOf(name);
  if (!parts->openFolder(folderOf(name))) {
    if (isNew) return ReplacingFile();
    parts->way = Way::InPlace;
  } else if (!parts->openFresh(isNew ? 0666 : 0600)) {
    // Only a folder that refuses new files leaves writing in place; a full
    // disk or any other error refuses the save before the old file changes.
    if (isNew || (errno != EACCES && errno != EPERM)) return ReplacingFile();
    parts->way = Way::InPlace;
  }
  // A replace would part the names of a file with several hard links.
  if (!isNew && parts->old.st_nlink > 1) parts->way = Way::CopyIn;
  if (parts->way == Way::InPlace && !parts->target.empty()) return ReplacingFile();
  return ReplacingFile(std::move(parts));
}

bool ReplacingFile::write(const void* data, std::size_t size) {
  if (!parts_) return false;
  return (parts_->way == Way::InPlace ? parts_->target : parts_->fresh).write(data, size);
}

bool ReplacingFile::commit() {
  const std::unique_ptr<Parts> parts = std::move(parts_);
  if (!parts) return false;
  Parts& p = *parts;
  if (p.way == Way::InPlace) return p.target.flushToDisk() && p.target.close();
  if (!p.fresh.flushToDisk()) return false;
  if (p.target.valid() && p.way == Way::Replace && !p.keepOwnerAndMode()) p.way = Way::CopyIn;
  if (p.way == Way::Replace) {
    const Parts::Renamed renamed = p.renameOverOld();
    if (renamed == Parts::Renamed::Done) {
      // NOTE: a folder opened only as a path (O_PATH) cannot be flushed; its
      // fsync says EBADF, and the file system writes the rename in its time.
      const bool flushed = p.folder.flushToDisk() || errno == EBADF || errno == EINVAL;
      return p.fresh.close() && flushed;
    }
    if (renamed == Parts::Renamed::Failed || !p.target.valid()) return false;
  }
  return copyInto(p.fresh, p.target) && p.target.close();
}

void ReplacingFile::abandon() { parts_.reset(); }

}  // namespace kit::os
