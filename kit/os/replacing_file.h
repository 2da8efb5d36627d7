// A save that never costs the file it saves over: the new bytes go to a new
// file beside it, which takes its place only once every byte is written and
// on the disk. One implementation per platform (replacing_file_posix.cpp,
// replacing_file_win32.cpp), chosen by the build.
#pragma once

#include <cstddef>
#include <memory>

#include "native_file.h"
#include "native_path.h"

namespace kit::os {

class ReplacingFile {
 public:
  // Claims the file at `path` for a save: an existing regular file is held
  // against other programs (as NativeFile::openForWriting holds it) but left
  // as it is, and a new file is opened beside it for the bytes. A symbolic
  // link is followed, so the save goes to the file it names. Where a
  // replace cannot keep the file what it is, the bytes go into the file
  // itself at commit instead (more than one hard link, an owner or group
  // the process may not give the new file, a file system or mount that will
  // not rename over it), or from the start (a folder that may not be
  // written). Invalid when the file is refused or
  // the new one cannot be made.
  static ReplacingFile create(const NativePath& path);

  ReplacingFile();
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  // Without a commit the new file is removed and the old one stays as it
  // was (unless it was being written in place).
  ~ReplacingFile();

  bool valid() const { return parts_ != nullptr; }

  // Appends the bytes to the new text; false when any could not be written.
  bool write(const void* data, std::size_t size);

  // Flushes the new text to the disk and puts it in the file's place, with
  // the old file's permissions, owner and attributes. True only when all of
  // that succeeded; on failure the old file is left as it was and nothing
  // beside it. Leaves the object invalid.
  bool commit();

  // Drops the new text and lets the old file go. Leaves the object invalid.
  void abandon();

 private:
  struct Parts;  // each platform's own
  explicit ReplacingFile(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
};

// Copies every byte of `from`, read from its start, into `to` after
// emptying it, and flushes `to` to the disk: how a file is written in place.
bool copyInto(NativeFile& from, NativeFile& to);

}  // namespace kit::os
