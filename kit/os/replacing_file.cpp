// What both platforms' saves share: writing a file in place from the new
// file, once that holds the whole text.
#include <memory>
#include <new>

#include "native_file.h"
#include "replacing_file.h"

namespace kit::os {

bool copyInto(NativeFile& from, NativeFile& to) {
  constexpr std::size_t PIECE = std::size_t{1} << 20;
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[PIECE]);
  if (!piece || !to.empty()) return false;
  for (std::uint64_t at = 0;;) {
    const std::ptrdiff_t got = from.readAt(at, piece.get(), PIECE);
    if (got < 0) return false;
    if (got == 0) break;
    if (!to.write(piece.get(), static_cast<std::size_t>(got))) return false;
    at += static_cast<std::uint64_t>(got);
  }
  return to.flushToDisk();
}

}  // namespace kit::os
