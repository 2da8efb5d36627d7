// A fresh folder under the system's temporary folder for a test's real
// files, removed with all it holds at the end, whatever modes a test set.
#pragma once

#include <filesystem>
#include <string>

namespace ruvo_tests {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The path of a file in the folder, as a string.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace ruvo_tests
