/*
 * Gives a test its own directory: the constructor creates it under a name built from three varying
 * parts, and the destructor widens modes before deleting the tree.
 */
#include "tests/temp_folder.h"

#include <atomic>
#include <chrono>
#include <random>

namespace ruvo_tests {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // Shared by all instances, so names differ within a process even if stamp repeats.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = fs::temp_directory_path() /
          ("ruvo-test-" + std::to_string(random()) + "-" + std::to_string(stamp % 1000000) + "-" +
           std::to_string(counter++));
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Modes set by a test must not stop the clean-up.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    // A directory is visited before its contents, so its owner bits are added before the iterator
    // descends.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

}  // namespace ruvo_tests
