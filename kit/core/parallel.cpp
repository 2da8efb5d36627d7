/*
 * Shares work among threads that draw part numbers from one counter, so a quick thread takes more
 * parts than a slow one. partsFor turns a Sharing into a part count, and runInParallel returns
 * only after its helpers are joined.
 */
#include "kit/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace kit::core {

namespace {
constexpr std::size_t MOST_THREADS = 8;
constexpr std::size_t PARTS_PER_THREAD = 4;
}  // namespace

Sharing sharingForProcessors(std::size_t leastPart) {
  // hardware_concurrency may give 0 when the number is unknown.
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  return {std::min(processors, MOST_THREADS), leastPart};
}

std::size_t partsFor(std::size_t size, const Sharing& sharing) {
  const std::size_t most = sharing.threads > 1 ? sharing.threads * PARTS_PER_THREAD : 1;
  // With 8 threads, a size of 10 and a leastPart of 1, this is min(32, 10) = 10 parts.
  return std::max<std::size_t>(1,
                               std::min(most, size / std::max<std::size_t>(1, sharing.leastPart)));
}

void runInParallel(std::size_t count, std::size_t threads,
                   const std::function<void(std::size_t part, std::size_t worker)>& job) noexcept {
  // Relaxed order is enough: fetch_add gives each number out once, and the joins make the jobs'
  // writes visible to the caller.
  std::atomic<std::size_t> next{0};
  const auto work = [&](std::size_t worker) {
    for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < count;)
      job(part, worker);
  };
  std::vector<std::thread> helpers;
  try {
    const std::size_t wanted = std::min(count, threads);
    helpers.reserve(wanted > 0 ? wanted - 1 : 0);
    while (helpers.size() + 1 < wanted) helpers.emplace_back(work, helpers.size() + 1);
  } catch (const std::exception&) {
  }
  // If a thread could not start, those already running carry on and the caller, as worker 0,
  // shares the remaining parts with them.
  work(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace kit::core
