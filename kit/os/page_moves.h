// Bytes moved between large buffers by handing their pages over instead of
// copying them, where the system can: one implementation per platform
// (page_moves_posix.cpp, page_moves_win32.cpp), chosen by the build.
#pragma once

#include <cstddef>

namespace kit::os {

// The size of the pages that moveBytes hands over; 0 where it always copies.
std::size_t movablePageSize();

// The least size of a buffer from the C library whose pages may be handed
// over: one that has a mapping of its own, which freeing it gives back
// whole. Smaller ones may share their pages' mapping with other blocks,
// which pages handed over would leave cut up for good.
std::size_t leastMovableBuffer();

// Moves the `size` bytes at `from` to `to`; the two ranges do not overlap.
// When both lie at the same place within a page, the whole pages of `to`'s
// range change hands without a copy, and `from` reads as zeros there
// afterwards; the rest is copied. Returns the bytes handed over.
std::size_t moveBytes(char* to, char* from, std::size_t size) noexcept;

}  // namespace kit::os
