// Work shared out among threads: every part is done once, however many
// threads take them, and never on more threads than allowed.
#include "kit/core/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace kit::core {
namespace {

TEST(Parallel, EveryPartRunsOnceOnNoMoreThreadsThanAllowed) {
  struct Case {
    std::size_t count;
    std::size_t threads;
  };
  for (const Case c : {Case{0, 4}, Case{1, 4}, Case{5, 8}, Case{37, 3}, Case{12, 1}}) {
    std::vector<std::atomic<int>> runs(c.count);
    std::atomic<std::size_t> running{0};
    std::atomic<std::size_t> mostRunning{0};
    std::atomic<bool> workerInRange{true};
    runInParallel(c.count, c.threads, [&](std::size_t part, std::size_t worker) {
      const std::size_t now = ++running;
      std::size_t most = mostRunning.load();
      while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
      }
      if (worker >= c.threads) workerInRange = false;
      ++runs[part];
      --running;
    });
    const std::string what = std::to_string(c.count) + " parts on " + std::to_string(c.threads);
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& n) { return n == 1; }))
        << what;
    EXPECT_LE(mostRunning.load(), c.threads) << what;
    EXPECT_TRUE(workerInRange) << what;
  }
}

// A few parts a thread, so that one held up leaves its share to the others;
// none below the least part; one where there is no room to share.
TEST(Parallel, PartsAreAFewForEachThreadAndNoneTooSmall) {
  struct Case {
    std::size_t size;
    Sharing sharing;
    std::size_t parts;
  };
  const Case cases[] = {
      {1000, {8, 10}, 32}, {100, {8, 10}, 10}, {1000, {1, 10}, 1}, {5, {8, 10}, 1}, {0, {8, 10}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(partsFor(c.size, c.sharing), c.parts) << c.size;
}

}  // namespace
}  // namespace kit::core
