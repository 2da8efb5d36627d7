// Page moves on Linux, through mremap; elsewhere the bytes are copied.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "page_moves.h"

namespace kit::os {

std::size_t movablePageSize() {
#ifdef MREMAP_DONTUNMAP
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#else
  return 0;
#endif
}

std::size_t leastMovableBuffer() {
  // NOTE: glibc's malloc maps a block of its own from a threshold that it
  // raises as blocks are freed, but never past 32 MB (on 64-bit systems).
  return std::size_t{32} << 20;
}

std::size_t moveBytes(char* to, char* from, std::size_t size) noexcept {
#ifdef MREMAP_DONTUNMAP
  const std::uintptr_t page = movablePageSize();
  const auto target = reinterpret_cast<std::uintptr_t>(to);
  const auto source = reinterpret_cast<std::uintptr_t>(from);
  const std::uintptr_t first = (target + page - 1) & ~(page - 1);
  const std::uintptr_t last = (target + size) & ~(page - 1);
  if ((target - source) % page == 0 && last > first) {
    // NOTE: the pages go to `to`'s place whatever was mapped there, and
    // `from`'s stay mapped, empty: the buffers' owners free them as usual.
    void* const moved =
        ::mremap(reinterpret_cast<void*>(source + (first - target)), last - first, last - first,
                 MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, reinterpret_cast<void*>(first));
    if (moved != MAP_FAILED) {
      std::memcpy(to, from, first - target);
      std::memcpy(reinterpret_cast<char*>(last), from + (last - target), target + size - last);
      return last - first;
    }
  }
#endif
  std::memcpy(to, from, size);
  return 0;
}

}  // namespace kit::os
