// AddressSpaceCap: a bound on the process's memory, under which the tests
// make allocations fail.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace kit::qt::testing {

// Holds the process's address space to its present size plus some room
// for as long as it lives.
class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(std::size_t room) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    getrlimit(RLIMIT_AS, &before_);
    const rlimit capped{pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room,
                        before_.rlim_max};
    capped_ = pages > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~AddressSpaceCap() { lift(); }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  bool capped() const { return capped_; }
  void lift() {
    if (capped_) setrlimit(RLIMIT_AS, &before_);
    capped_ = false;
  }

 private:
  rlimit before_{};
  bool capped_ = false;
};

}  // namespace kit::qt::testing
