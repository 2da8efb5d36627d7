// Work shared out among threads: the large texts of a file's read and of
// the Linux editor's fill are made in parts at once.
#pragma once

#include <cstddef>
#include <functional>

namespace kit::core {

struct Sharing {
  std::size_t threads;    // at most this many, the caller's own included
  std::size_t leastPart;  // and no part smaller than this
};

// A thread per processor, up to eight: past that the memory's speed, not
// the processors', bounds the kit's work.
Sharing sharingForProcessors(std::size_t leastPart);

// How many parts `size` makes: a few for each thread `sharing` allows, so
// that a thread held up (its processor busy with another program) leaves
// its share to the others instead of keeping them all waiting; no part
// smaller than `sharing` allows; at least one.
std::size_t partsFor(std::size_t size, const Sharing& sharing);

// Runs job(0, worker) to job(count - 1, worker) on up to `threads` threads,
// the caller's included, each taking the next part not yet taken, and
// returns once all have ended. `worker`, below `threads`, tells which
// thread runs the part, so that a job may use what is kept for that one.
// Where no thread can be started the caller's takes them all. A job must
// not throw.
void runInParallel(std::size_t count, std::size_t threads,
                   const std::function<void(std::size_t part, std::size_t worker)>& job) noexcept;

}  // namespace kit::core
