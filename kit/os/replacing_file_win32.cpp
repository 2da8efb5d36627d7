// Saves on Windows. The new text goes to a file beside the old one, marked
// for deletion while it is written, so that the system removes it if the
// program ends first. At commit it is flushed, given the old file's
// attributes, and ReplaceFileW puts it in the old file's place with the old
// file's security and streams. Until then the old file is held with share
// mode 0.
#include <windows.h>

#include <random>
#include <string>

#include "native_file.h"
#include "replacing_file.h"

namespace kit::os {
namespace {

enum class Way {
  Replace,  // ReplaceFileW (or MoveFileExW) puts the new file in the old one's place
  CopyIn,   // the new file, once whole, is copied into the old one
  InPlace,  // the old file is emptied and written (no new file can be made)
};

HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t fromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// The attributes a replace carries over.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The file an open handle is, with any symbolic link followed; the path as
// given when the system cannot say.
std::wstring finalPath(HANDLE file, const std::wstring& given) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return given;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return given;
}

// The folder part of a path, with its separator: "" for a bare name.
std::wstring folderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring unusedName() {
  static std::random_device random;
  wchar_t name[32];
  swprintf(name, 32, L"~ruvo-save-%08x.tmp", static_cast<unsigned>(random()));
  return name;
}

// Errors with which ReplaceFileW says that it does not apply (a file system
// or share without it), or that it removed the old file but could not move
// the new one in; MoveFileExW then puts the new file in place.
bool replaceDoesNotApply(DWORD error) {
  return error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_INVALID_PARAMETER ||
         error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool markForDeletion(HANDLE file, bool deletion) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deletion ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

struct ReplacingFile::Parts {
  NativeFile target;        // the old file, held; invalid for a new file
  NativeFile fresh;         // the new text; invalid when written in place
  std::wstring targetPath;  // the old file's, with links followed
  std::wstring freshPath;
  bool named = false;  // the new file exists under freshPath once closed
  DWORD attributes = 0;
  Way way = Way::Replace;

  Parts() = default;
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
  // A new file that did not take the old one's place goes: by itself while
  // marked for deletion, by name once the mark is off.
  ~Parts() {
    fresh.close();
    if (named) DeleteFileW(freshPath.c_str());
  }

  HANDLE freshHandle() const { return asHandle(fresh.handle()); }
  bool openFresh();
  bool replaceOld();
};

bool ReplacingFile::Parts::openFresh() {
  const std::wstring folder = folderOf(targetPath);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    freshPath = folder + unusedName();
    file = CreateFileW(freshPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  fresh = NativeFile::adopt(fromHandle(file));
  // Without the mark it is still removed by name unless it takes the place.
  named = !markForDeletion(file, true);
  return true;
}

bool ReplacingFile::Parts::replaceOld() {
  // NOTE: Wine's ReplaceFileW carries no attributes over; Windows' keeps
  // these as well, with the security and streams.
  if (target.valid()) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        attributes & KEPT_ATTRIBUTES ? attributes & KEPT_ATTRIBUTES : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(freshHandle(), FileBasicInfo, &basic, sizeof basic);
  }
  if (!named) {
    if (!markForDeletion(freshHandle(), false)) return false;
    named = true;
  }
  if (!fresh.close()) return false;
  if (!target.valid()) {
    if (!MoveFileExW(freshPath.c_str(), targetPath.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
    named = false;
    return true;
  }
  // NOTE: ReplaceFileW opens the old file itself, so it is let go only now;
  // a program that takes it in this moment makes the replace fail, and the
  // old file stays as it was.
  target.close();
  if (!ReplaceFileW(targetPath.c_str(), freshPath.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                    nullptr, nullptr)) {
    if (!replaceDoesNotApply(GetLastError())) return false;
    if (!MoveFileExW(freshPath.c_str(), targetPath.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return false;
  }
  named = false;
  return true;
}

ReplacingFile::ReplacingFile() = default;
ReplacingFile::ReplacingFile(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept = default;
ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept = default;
ReplacingFile::~ReplacingFile() = default;

ReplacingFile ReplacingFile::create(const NativePath& path) {
  if (path.empty()) return ReplacingFile();
  const std::wstring& given = path;
  auto parts = std::make_unique<Parts>();
  // NOTE: a file that may be written but not read refuses GENERIC_READ;
  // write access alone takes it. OPEN_EXISTING, unlike CREATE_ALWAYS, takes
  // hidden and system files as well.
  HANDLE file = CreateFileW(given.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = CreateFileW(given.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  const bool isNew = file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND;
  if (!isNew) {
    if (file == INVALID_HANDLE_VALUE) return ReplacingFile();
    parts->target = NativeFile::adopt(fromHandle(file));
    // Only a file on a disk: a pipe, a console or a device such as NUL
    // could block every write, or swallow the bytes.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information))
      return ReplacingFile();
    // NOTE: Wine keeps the read-only attribute as the Unix mode bits, which
    // root may write through; Windows refuses it to every user, so we do too.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return ReplacingFile();
    parts->attributes = information.dwFileAttributes;
    // A replace would part the names of a file with several hard links.
    if (information.nNumberOfLinks > 1) parts->way = Way::CopyIn;
  }
  parts->targetPath = isNew ? given : finalPath(file, given);
  if (!parts->openFresh()) {
    // Only a folder that refuses new files leaves writing in place; a full
    // disk or any other error refuses the save before the old file changes.
    if (isNew || GetLastError() != ERROR_ACCESS_DENIED) return ReplacingFile();
    parts->way = Way::InPlace;
    if (!parts->target.empty()) return ReplacingFile();
  }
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
  if (p.way == Way::CopyIn) return copyInto(p.fresh, p.target) && p.target.close();
  return p.replaceOld();
}

void ReplacingFile::abandon() { parts_.reset(); }

}  // namespace kit::os
