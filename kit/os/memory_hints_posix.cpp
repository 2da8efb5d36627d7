// Memory hints on POSIX systems, through madvise.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "memory_hints.h"

namespace kit::os {

void adviseSequentialFill(void* data, std::size_t size) {
  // HACK: a fresh 200 MB text takes 50,000 page faults one page at a time,
  // which costs more than decoding it; where transparent huge pages are in
  // "madvise" mode, asking for them cuts that to about a hundred.
#ifdef MADV_HUGEPAGE
  constexpr std::size_t WORTH_IT = std::size_t{4} << 20;
  if (size < WORTH_IT) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void releasePages(void* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace kit::os
