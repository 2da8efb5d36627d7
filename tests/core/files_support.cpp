/*
 * Writes and reads test files byte for byte, lists a folder as one string, and uses up a disk's
 * free space.
 */
#include "tests/core/files_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace files_test {

kit::Text textOf(const fs::path& path) { return path.u16string(); }

void writeBytes(const fs::path& path, std::string_view bytes) {
  // Text mode on Windows would turn "\n" into "\r\n".
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order; sorted, files "b" and "a" give "a b".
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

void fillUp(const fs::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string piece(4096, 'f');
  // Flushing hands each piece to the system at once, so a full disk fails the stream and ends the
  // loop.
  while (filler.write(piece.data(), static_cast<std::streamsize>(piece.size())) && filler.flush()) {
  }
}

}  // namespace files_test
