// The system calls behind the kit's files: one implementation per platform
// (native_file_posix.cpp, native_file_win32.cpp), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "native_path.h"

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
  static NativeFile openForReading(const NativePath& path);

  // Takes over a system handle (a descriptor or a HANDLE), for the rest of
  // kit/os; handle() lends it back.
  static NativeFile adopt(std::intptr_t handle) { return NativeFile(handle); }
  std::intptr_t handle() const { return handle_; }

  bool valid() const { return handle_ != INVALID; }

  // Reads up to `size` bytes from `offset` bytes into the file. Returns the
  // count, 0 at or past the end, -1 on error. Several threads may read at
  // once.
  std::ptrdiff_t readAt(std::uint64_t offset, void* data, std::size_t size);

  // Writes all the bytes; false when any could not be written.
  bool write(const void* data, std::size_t size);

  // Cuts the file to no bytes; the next write goes to its start.
  bool empty();

  // Waits until every byte written so far is on the disk itself.
  bool flushToDisk();

  // The file's size in bytes (0 when the system states none). Only a hint
  // for reserving memory and sharing out the reading: the file may change.
  std::uint64_t size();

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
