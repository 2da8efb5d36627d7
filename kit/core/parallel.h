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

// How many parts `size` makes: never more than `sharing` allows, at least one.
std::size_t partsFor(std::size_t size, const Sharing& sharing);

// Runs job(0) to job(count - 1) and returns once all have ended: the first
// on the caller's thread, each other on a thread of its own, or on the
// caller's after the first when no thread can be started. A job must not
// throw.
void runInParallel(std::size_t count, const std::function<void(std::size_t part)>& job) noexcept;

}  // namespace kit::core
