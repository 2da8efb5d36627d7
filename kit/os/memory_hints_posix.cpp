// Memory hints on POSIX systems, through madvise.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "memory_hints.h"

namespace kit::os {

void preparePages(void* data, std::size_t size) {
  // HACK: a fresh 200 MB text takes 50,000 page faults, one page at a time;
  // populating each piece's pages before it is written costs less. Huge
  // pages would cost less still, but only while the memory behind them is
  // at hand: where a virtual machine's host has taken it back, each costs
  // about 2 ms, twice its small pages' faults, and an open up to five times
  // as long (docs/performance.md).
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size + page - 1) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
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
