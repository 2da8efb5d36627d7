// The kit's five file operations: files named by numbers, each with a
// 4096-byte buffer that its bytes pass through, and the document format
// (UTF-8 in, UTF-8 plus CR LF out).
#include "kit/core/files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "kit/core/native_path.h"
#include "kit/core/objects.h"
#include "kit/core/parallel_read.h"
#include "kit/core/utf16.h"
#include "kit/core/utf8_codec.h"
#include "kit/kit.h"
#include "kit/os/native_file.h"
#include "kit/os/replacing_file.h"

namespace kit::core {
namespace {

constexpr std::size_t BUFFER_SIZE = 4096;

// A text is encoded this many units at a time; each piece is far past the
// buffer's size and goes to the file in one write.
constexpr std::size_t PIECE_UNITS = 65536;

enum class Mode { Reading, Writing };

class OpenFile {
 public:
  explicit OpenFile(os::NativeFile native) : native_(std::move(native)), mode_(Mode::Reading) {}
  explicit OpenFile(os::ReplacingFile saving) : saving_(std::move(saving)), mode_(Mode::Writing) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // A file replaced under its number, or left open at the end, still gets
  // its bytes out.
  ~OpenFile() { finish(); }

  Text readAll();
  bool writeLine(const Text& text);

  // Writes out the buffer and closes; a file being written takes its new
  // text only when every byte given to it was written. True when every byte
  // given to the file reached it and the close (or the replace) succeeded.
  bool finish();

 private:
  bool put(const char* data, std::size_t size);
  bool flush();

  os::NativeFile native_;     // reading
  os::ReplacingFile saving_;  // writing
  Mode mode_;
  std::array<char, BUFFER_SIZE> buffer_;
  std::size_t end_ = 0;         // writing: the waiting bytes are [0, end_)
  std::uint64_t readFrom_ = 0;  // reading: where the next bytes come from
  // Once a write has failed the file has a gap: later bytes are dropped
  // rather than written after it, and every later result says so. A read
  // that failed makes the release report it as well.
  bool failed_ = false;
  bool finished_ = false;
};

// Room for the text of a file that says it holds `bytes`: never more units
// than bytes, and pages that the text does not reach are never touched.
// The size is only a hint (a sparse file states gigabytes of holes before
// its first zero byte ends the text): when it cannot be had, the text grows
// with what is actually read.
void reserveFor(Text& text, std::uint64_t bytes) {
  if (bytes >= text.max_size()) return;
  try {
    text.reserve(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

Text OpenFile::readAll() {
  if (mode_ != Mode::Reading || failed_) return Text();
  Text text;
  try {
    const std::uint64_t size = native_.size();
    if (readFrom_ < size) reserveFor(text, size - readFrom_);
    // A large file that nobody has read from yet is shared out among threads.
    if (readFrom_ == 0 && readDocumentInParallel(native_, size, text, sharingForFiles())) {
      readFrom_ = size;
      return text;
    }
    DocumentDecoder decoder(text);
    for (bool more = true; more;) {
      const std::ptrdiff_t got = native_.readAt(readFrom_, buffer_.data(), BUFFER_SIZE);
      if (got == 0) break;
      if (got < 0) throw std::runtime_error("read failed");
      readFrom_ += static_cast<std::uint64_t>(got);
      more = decoder.feed(buffer_.data(), static_cast<std::size_t>(got));
    }
    decoder.finish();
  } catch (const std::exception&) {
    // Memory ran out, or the system could not read the file to its end:
    // no part of it passes for the whole, and the release says so.
    failed_ = true;
    return Text();
  }
  return text;
}

bool OpenFile::writeLine(const Text& text) {
  if (mode_ != Mode::Writing) return false;
  bool written = true;
  try {
    const char16_t* next = text.data();
    const char16_t* end = next + text.size();
    // Three bytes per unit at most.
    std::unique_ptr<char[]> scratch(new char[3 * std::min(text.size(), PIECE_UNITS)]);
    while (next < end) {
      const char16_t* pieceEnd = next + std::min(static_cast<std::size_t>(end - next), PIECE_UNITS);
      // A piece never ends on a high surrogate with more to come: it is cut
      // before it, so a pair stays whole and an unpaired one stays unpaired.
      if (pieceEnd < end && isHighSurrogate(pieceEnd[-1])) --pieceEnd;
      const char16_t* stop = nullptr;
      const char* bytesEnd = encodeUtf8(next, pieceEnd, scratch.get(), stop);
      written = put(scratch.get(), static_cast<std::size_t>(bytesEnd - scratch.get())) && written;
      if (stop != pieceEnd) break;  // a zero unit ends the text
      next = pieceEnd;
    }
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return false;
  }
  return put("\r\n", 2) && written;
}

bool OpenFile::put(const char* data, std::size_t size) {
  if (failed_) return false;
  if (size >= BUFFER_SIZE) {
    if (!flush()) return false;
    if (!saving_.write(data, size)) failed_ = true;
    return !failed_;
  }
  while (size > 0) {
    const std::size_t taken = std::min(size, BUFFER_SIZE - end_);
    std::memcpy(buffer_.data() + end_, data, taken);
    end_ += taken;
    data += taken;
    size -= taken;
    if (end_ == BUFFER_SIZE && !flush()) return false;
  }
  return true;
}

bool OpenFile::flush() {
  const std::size_t waiting = end_;
  end_ = 0;
  if (failed_) return false;
  if (waiting > 0 && !saving_.write(buffer_.data(), waiting)) failed_ = true;
  return !failed_;
}

bool OpenFile::finish() {
  if (finished_) return false;
  finished_ = true;
  if (mode_ == Mode::Reading) return native_.close() && !failed_;
  // A text with a gap never takes the old file's place.
  if (!flush()) {
    saving_.abandon();
    return false;
  }
  return saving_.commit();
}

ObjectTable<OpenFile>& openFiles() {
  static ObjectTable<OpenFile> files;
  return files;
}

// Releases the number's file first: the old file may be the very one asked
// for, and it would refuse to be shared. A path ends at its first zero
// unit, like every text the kit takes.
template <typename Opener>
int open(int file, Opener opener, const Text& path) {
  auto& files = openFiles();
  files.remove(file);
  auto native = opener(nativePath(upToFirstZero(path)));
  if (!native.valid()) return 0;
  files.put(file, std::make_unique<OpenFile>(std::move(native)));
  return 1;
}

}  // namespace

void releaseAllFiles() { openFiles().clear(); }

}  // namespace kit::core

namespace kit {

int openForReading(int file, const Text& path) {
  return core::open(file, os::NativeFile::openForReading, path);
}

int createForWriting(int file, const Text& path) {
  return core::open(file, os::ReplacingFile::create, path);
}

Text readAllText(int file, int flags) {
  // Every file is UTF-8 and is read to its end, whichever flags are given.
  (void)flags;
  core::OpenFile* open = core::openFiles().find(file);
  return open ? open->readAll() : Text();
}

int writeLine(int file, const Text& text) {
  core::OpenFile* open = core::openFiles().find(file);
  return open && open->writeLine(text) ? 2 : 0;
}

int releaseFile(int file) {
  auto& files = core::openFiles();
  core::OpenFile* open = files.find(file);
  if (!open) return 0;
  const bool complete = open->finish();
  files.remove(file);
  return complete ? 1 : 0;
}

}  // namespace kit
