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

// A folder on a file system with no byte of room left, or an empty path.
// The core_full_disk test runs the file tests inside a private mount of a
// filled tmpfs and names it in RUVO_FULL_FOLDER.
fs::path fullFolder();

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

// Marks a file hidden; false where the platform has no such attribute.
bool makeHidden(const fs::path& path);

}  // namespace files_test
