// The system calls behind the kit's files: one implementation per platform
// (native_file_posix.cpp, native_file_win32.cpp), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

namespace kit::os {

// An open system file, closed when destroyed. Move-only.
class NativeFile {
 public:
  NativeFile() = default;
  NativeFile(NativeFile&& other) noexcept : handle_(other.release()) {}
  NativeFile& operator=(NativeFile&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.release();
    }
    return *this;
  }
  ~NativeFile() { close(); }

  // An existing file, for reading only, held against other programs.
  // Invalid when the path is empty, missing, a folder, unreadable or held.
  static NativeFile openForReading(const Text& path);

  // A file for writing, emptied, held against other programs: created or
  // opened for reading and writing, or else an existing file for writing
  // only. A file that is held elsewhere is neither opened nor emptied.
  static NativeFile createForWriting(const Text& path);

  bool valid() const { return handle_ != INVALID; }

  // Reads up to `size` bytes. Returns the count, 0 at the end, -1 on error.
  std::ptrdiff_t read(void* data, std::size_t size);

  // Writes all the bytes; false when any could not be written.
  bool write(const void* data, std::size_t size);

  // The bytes from the system's position to the end, when the file has a
  // size (0 for pipes and devices). Only a hint for reserving memory.
  std::uint64_t remainingSize();

  // Closes the file. False when the system reported an error.
  bool close();

 private:
  // A POSIX descriptor or a Windows HANDLE; both platforms' "no file" is -1.
  using Handle = std::intptr_t;
  static constexpr Handle INVALID = -1;

  explicit NativeFile(Handle handle) : handle_(handle) {}
  Handle release() {
    Handle handle = handle_;
    handle_ = INVALID;
    return handle;
  }

  Handle handle_ = INVALID;
};

}  // namespace kit::os
