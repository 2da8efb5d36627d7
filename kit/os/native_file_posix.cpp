// Files on POSIX systems. There are no sharing modes: an exclusive flock
// stands in for them, so two holders that both lock (two Ruvos, or the kit's
// own two file numbers) keep each other out.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

#include "kit/core/utf8_codec.h"
#include "kit/os/native_file.h"

namespace kit::os {
namespace {

int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void closeQuietly(int fd) { ::close(fd); }

// Whether the path names a regular file, or (when `absentWill` is set)
// nothing yet. Asked before the open, since opening a device can already
// act on it (a tape rewinds, a terminal becomes ours).
bool regularOrAbsent(const std::string& path, bool absentWill) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  return absentWill && errno == ENOENT;
}

// Takes the lock and checks what was opened; empties it for writing only
// once the lock is ours, so that a file another program holds keeps its
// content. Closes the descriptor and returns -1 on refusal.
int claim(int fd, bool empty) {
  if (fd < 0) return -1;
  // Only a regular file: a FIFO, socket or device could block every read
  // or write, or swallow the bytes. Checked again on what was opened, in
  // case the path changed since it was asked about.
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    closeQuietly(fd);
    return -1;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // NOTE: some file systems (older NFS, FUSE) cannot lock; only a lock that
  // someone else holds refuses the file.
  if (locked != 0 && errno == EWOULDBLOCK) {
    closeQuietly(fd);
    return -1;
  }
  // The descriptor was opened non-blocking so that a FIFO put in the
  // file's place cannot hang the open; a regular file's reads and writes
  // never block either way.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    closeQuietly(fd);
    return -1;
  }
  if (empty) {
    int truncated;
    do {
      truncated = ::ftruncate(fd, 0);
    } while (truncated != 0 && errno == EINTR);
    if (truncated != 0) {
      closeQuietly(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

NativeFile NativeFile::openForReading(const Text& path) {
  if (path.empty()) return NativeFile();
  const std::string name = core::toUtf8(path);
  if (!regularOrAbsent(name, false)) return NativeFile();
  const int fd = openRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  return NativeFile(claim(fd, false));
}

NativeFile NativeFile::createForWriting(const Text& path) {
  if (path.empty()) return NativeFile();
  const std::string name = core::toUtf8(path);
  if (!regularOrAbsent(name, true)) return NativeFile();
  // Never O_TRUNC: the file is emptied only after the lock is taken.
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = openRetrying(name, O_RDWR | O_CREAT | common, 0666);
  // A file that may be written but not read gets a second, write-only try;
  // it must exist already.
  if (fd < 0 && errno == EACCES) fd = openRetrying(name, O_WRONLY | common);
  return NativeFile(claim(fd, true));
}

std::ptrdiff_t NativeFile::readAt(std::uint64_t offset, void* data, std::size_t size) {
  if (!valid() || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return -1;
  ssize_t got;
  do {
    got = ::pread(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

bool NativeFile::write(const void* data, std::size_t size) {
  if (!valid()) return false;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(static_cast<int>(handle_), next, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    next += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::uint64_t NativeFile::size() {
  if (!valid()) return 0;
  struct stat status;
  if (::fstat(static_cast<int>(handle_), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

bool NativeFile::close() {
  if (!valid()) return true;
  const int fd = static_cast<int>(release());
  // NOTE: Linux frees the descriptor even when close() reports EINTR, so it
  // is never retried; EINTR loses no data that a later call could save.
  return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace kit::os
