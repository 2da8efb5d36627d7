// Helpers for the file tests: a temporary folder with real files, and the
// few things that differ by platform (files_posix_support.cpp,
// files_win32_support.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "tests/temp_folder.h"

namespace files_test {

namespace fs = std::filesystem;

using ruvo_tests::TempFolder;

// The path as the kit takes it.
kit::Text textOf(const fs::path& path);

void writeBytes(const fs::path& path, std::string_view bytes);
std::string readBytes(const fs::path& path);

// Holds a file as another program would, so that the kit may neither open
// nor create it: Linux a child process with an exclusive flock, Windows a
// handle opened with share mode 0.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
  std::intptr_t process_ = -1;  // Linux: the child; Windows: the handle
  int release_ = -1;            // Linux: the pipe end that lets the child go
};

// Runs `body` where file modes bind, and returns what it returned. On
// Linux a forked child that has dropped to the unprivileged user "nobody"
// (tests may run as root, which ignores modes); on Windows here.
std::string asOrdinaryUser(const std::function<std::string()>& body);

// False when even asOrdinaryUser could write a read-only file in the folder.
bool modesBind(const fs::path& folder);

// Lets the ordinary user create, read and write in a folder.
void openToOrdinaryUser(const fs::path& folder);

// Sets a file's mode bits (Linux) or, as far as Windows has them, its
// read-only attribute. False when the platform cannot express the mode.
bool setMode(const fs::path& path, fs::perms mode);

// The names in a folder, sorted and joined by spaces: what a save leaves
// beside its file.
std::string namesIn(const fs::path& folder);

// Writes a file named "filler" in the folder until its file system has no
// byte of room left.
void fillUp(const fs::path& folder);

// Runs `body` in a child process with a mount namespace of its own, where
// mountSmallDisk and mountOver change nothing outside it, and returns what
// it returned; std::nullopt where the platform or the process's rights
// allow no such namespace (Linux: root, or unprivileged user namespaces).
std::optional<std::string> withPrivateMounts(const std::function<std::string()>& body);

// Inside withPrivateMounts: a fresh file system of `bytes` at the folder,
// and a file mounted over another, as a container's /etc/hosts is.
bool mountSmallDisk(const fs::path& folder, std::size_t bytes);
bool mountOver(const fs::path& source, const fs::path& target);

// Saves a line of `units` letters "n" over the file in a child process that
// never releases it: the system kills the child once it has written `limit`
// bytes into any file, or it is killed when writeLine returns. Says which:
// "killed part-way through writeLine" or "killed before releaseFile".
// std::nullopt where the platform cannot (Windows sets no limit on a file's
// size, so only the second).
std::optional<std::string> killedWhileSaving(const fs::path& file, std::size_t units,
                                             std::uint64_t limit);

// Turns a file append-only, so that it can be neither replaced nor cut, or
// back. False where that cannot be had (Linux: root on a file system with
// the flag; not on Windows).
bool setAppendOnly(const fs::path& path, bool appendOnly);

// The owner and group of a file, as "uid:gid"; empty on Windows.
std::string ownerOf(const fs::path& path);

// Hands a file to the ordinary user; false unless the process may (root).
bool giveToOrdinaryUser(const fs::path& path);

// Takes away the ordinary user's right to make files in a folder, while its
// files stay open to it; false where the platform cannot express that.
bool closeToOrdinaryUser(const fs::path& folder);

// Extended attributes: a user attribute and a POSIX ACL that lets the
// ordinary user read the file. False where the platform or the file system
// has them not.
bool setUserAttribute(const fs::path& path, const std::string& value);
bool grantOrdinaryUserRead(const fs::path& path);
// Every extended attribute with its value, one "name=value" a line.
std::string attributesOf(const fs::path& path);

// Things at paths that are not regular files, each with what it is: on
// Linux FIFOs with and without a silent writer, endless and bottomless
// devices and a socket; on Windows a pipe and the NUL device. Each could
// block a read or write for ever, or swallow the bytes. Lives as long as
// the object.
class SpecialFiles {
 public:
  explicit SpecialFiles(const fs::path& folder);
  ~SpecialFiles();
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;

  std::vector<std::pair<std::string, fs::path>> paths;

 private:
  std::vector<std::intptr_t> handles_;  // what keeps them open
};

// Runs `body` in a child process whose address space may grow by no more
// than `extraBytes` past its present size, and returns what it returned;
// std::nullopt where the platform cannot do that.
std::optional<std::string> withMemoryLimit(std::size_t extraBytes,
                                           const std::function<std::string()>& body);

// Runs `body` in a child process that the system ends after a minute, on a
// regular file whose reads wait for something to happen (Linux, as root:
// /proc/kmsg, which waits for the next kernel message), and returns what it
// returned; std::nullopt where there is no such file to be had.
std::optional<std::string> onAFileWhoseReadsWait(
    const std::function<std::string(const fs::path&)>& body);

// Marks a file hidden; false where the platform has no such attribute.
bool makeHidden(const fs::path& path);
bool isHidden(const fs::path& path);

}  // namespace files_test
