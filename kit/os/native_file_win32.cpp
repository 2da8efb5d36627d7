// Files on Windows: share mode 0 keeps every other opener out while the
// kit holds a file.
#include <windows.h>

#include <algorithm>

#include "native_file.h"

namespace kit::os {
namespace {

HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t fromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t LARGEST_PIECE = 1u << 30;

// Only a file on a disk: a pipe, a console or a device such as NUL could
// block every read or write, or swallow the bytes.
HANDLE onlyDiskFile(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) == FILE_TYPE_DISK) return file;
  CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

NativeFile NativeFile::openForReading(const NativePath& path) {
  if (path.empty()) return NativeFile();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return NativeFile(fromHandle(onlyDiskFile(file)));
}

std::ptrdiff_t NativeFile::readAt(std::uint64_t offset, void* data, std::size_t size) {
  if (!valid()) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min(size, LARGEST_PIECE));
  if (!ReadFile(asHandle(handle_), data, wanted, &got, &at)) {
    // NOTE: a read that starts past the end fails with ERROR_HANDLE_EOF.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

bool NativeFile::write(const void* data, std::size_t size) {
  if (!valid()) return false;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    const auto piece = static_cast<DWORD>(std::min(size, LARGEST_PIECE));
    if (!WriteFile(asHandle(handle_), next, piece, &put, nullptr) || put == 0) return false;
    next += put;
    size -= put;
  }
  return true;
}

bool NativeFile::empty() {
  if (!valid()) return false;
  LARGE_INTEGER start{};
  return SetFilePointerEx(asHandle(handle_), start, nullptr, FILE_BEGIN) &&
         SetEndOfFile(asHandle(handle_));
}

bool NativeFile::flushToDisk() { return valid() && FlushFileBuffers(asHandle(handle_)); }

std::uint64_t NativeFile::size() {
  if (!valid() || GetFileType(asHandle(handle_)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(asHandle(handle_), &size) || size.QuadPart <= 0) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool NativeFile::close() {
  if (!valid()) return true;
  return CloseHandle(asHandle(release())) != 0;
}

}  // namespace kit::os
