// How POSIX files are opened and claimed, shared by native_file_posix.cpp
// and replacing_file_posix.cpp.
#pragma once

#include <sys/types.h>

#include <string>

namespace kit::os::posix {

// open(), again when a signal interrupted it.
int openRetrying(const std::string& path, int flags, mode_t mode = 0);

// Whether the path names a regular file, or (when `absentWill` is set)
// nothing yet. Asked before the open, since opening a device can already
// act on it (a tape rewinds, a terminal becomes ours).
bool regularOrAbsent(const std::string& path, bool absentWill);

// Takes the lock and checks what was opened: a regular file, not held
// elsewhere, and for writing one that someone may write. Closes the
// descriptor and returns -1 on refusal.
int claim(int fd, bool forWriting);

}  // namespace kit::os::posix
