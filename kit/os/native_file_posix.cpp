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

#include "native_file.h"
#include "posix_claim.h"

namespace kit::os {
namespace posix {

int openRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool regularOrAbsent(const std::string& path, bool absentWill) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  return absentWill && errno == ENOENT;
}

int claim(int fd, bool forWriting) {
  if (fd < 0) return -1;
  // Only a regular file: a FIFO, socket or device could block every read
  // or write, or swallow the bytes. Checked again on what was opened, in
  // case the path changed since it was asked about.
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  // NOTE: root may write any file whatever its mode. A file that nobody may
  // write is read-only for root as well, as Windows' read-only attribute is
  // for an administrator.
  if (forWriting && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    return -1;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // NOTE: some file systems (older NFS, FUSE) cannot lock; only a lock that
  // someone else holds refuses the file.
  if (locked != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return -1;
  }
  // The descriptor was opened non-blocking so that a FIFO put in the
  // file's place cannot hang the open. Reading keeps it so.
  // NOTE: some "regular" files block a read until something happens:
  // /proc/kmsg waits for the next kernel message. Non-blocking, such a read
  // fails at once instead (EAGAIN), which the reader reports as any failed
  // read; an ordinary file's reads never block either way.
  if (!forWriting) return fd;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace posix

NativeFile NativeFile::openForReading(const NativePath& path) {
  if (path.empty()) return NativeFile();
  const std::string& name = path;
  if (!posix::regularOrAbsent(name, false)) return NativeFile();
  const int fd = posix::openRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  return NativeFile(posix::claim(fd, false));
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

bool NativeFile::empty() {
  if (!valid()) return false;
  const int fd = static_cast<int>(handle_);
  int truncated;
  do {
    truncated = ::ftruncate(fd, 0);
  } while (truncated != 0 && errno == EINTR);
  return truncated == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
}

bool NativeFile::flushToDisk() {
  if (!valid()) return false;
  int flushed;
  do {
    flushed = ::fsync(static_cast<int>(handle_));
  } while (flushed != 0 && errno == EINTR);
  return flushed == 0;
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
