// Hints to the system about how a large buffer is used: one implementation
// per platform (memory_hints_posix.cpp, memory_hints_win32.cpp), chosen by
// the build. Each is only a hint; nothing depends on it being taken.
#pragma once

#include <cstddef>

namespace kit::os {

// Backs the pages of the `size` bytes at `data`, which are about to be
// written, with memory now, in one call: the writer then takes no page
// fault one page at a time. Only a hint.
void preparePages(void* data, std::size_t size);

// Gives the whole pages inside the `size` bytes at `data` back to the
// system while the buffer stays allocated: a large buffer already used up
// then costs no memory until it is freed. Their bytes are lost (they read
// as zero, or as before where the system keeps them). Only a hint.
void releasePages(void* data, std::size_t size);

}  // namespace kit::os
