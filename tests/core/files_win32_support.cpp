// The file tests' platform parts on Windows.
#include <windows.h>

#include "tests/core/files_support.h"

namespace files_test {

HeldFile::HeldFile(const fs::path& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  holding_ = handle != INVALID_HANDLE_VALUE;
  process_ = reinterpret_cast<std::intptr_t>(handle);
}

HeldFile::~HeldFile() {
  if (holding_) CloseHandle(reinterpret_cast<HANDLE>(process_));
}

// Windows applies a read-only attribute to every user alike.
std::string asOrdinaryUser(const std::function<std::string()>& body) { return body(); }

void openToOrdinaryUser(const fs::path&) {}

// NOTE: std::filesystem on Windows maps a mode without owner_write to the
// read-only attribute and ignores the rest; a write-only file would need an
// access control list, which Wine does not enforce.
bool setMode(const fs::path& path, fs::perms mode) {
  if ((mode & fs::perms::owner_read) == fs::perms::none) return false;
  fs::permissions(path, mode);
  return true;
}

fs::path fullDevice() { return fs::path(); }

bool makeFifo(const fs::path&) { return false; }

bool makeHidden(const fs::path& path) {
  return SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace files_test
