// Page moves on Windows: none; the bytes are copied.
#include <cstdint>
#include <cstring>

#include "page_moves.h"

namespace kit::os {

std::size_t movablePageSize() { return 0; }

std::size_t leastMovableBuffer() { return SIZE_MAX; }

std::size_t moveBytes(char* to, char* from, std::size_t size) noexcept {
  std::memcpy(to, from, size);
  return 0;
}

}  // namespace kit::os
