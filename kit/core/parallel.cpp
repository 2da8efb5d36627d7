#include "kit/core/parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace kit::core {

namespace {
constexpr std::size_t MOST_THREADS = 8;
}

Sharing sharingForProcessors(std::size_t leastPart) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  return {std::min(processors, MOST_THREADS), leastPart};
}

std::size_t partsFor(std::size_t size, const Sharing& sharing) {
  return std::max<std::size_t>(
      1, std::min(sharing.threads, size / std::max<std::size_t>(1, sharing.leastPart)));
}

void runInParallel(std::size_t count, const std::function<void(std::size_t part)>& job) noexcept {
  std::vector<std::thread> threads;
  try {
    threads.reserve(count > 0 ? count - 1 : 0);
    for (std::size_t part = 1; part < count; ++part) threads.emplace_back(job, part);
  } catch (const std::exception&) {
  }
  if (count > 0) job(0);
  for (std::size_t part = threads.size() + 1; part < count; ++part) job(part);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace kit::core
