// Memory hints on Windows: none are needed.
#include "memory_hints.h"

namespace kit::os {

// Windows commits heap pages in large steps already.
void preparePages(void*, std::size_t) {}

void releasePages(void*, std::size_t) {}

}  // namespace kit::os
