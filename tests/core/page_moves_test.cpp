// Bytes moved between buffers: wherever the two lie within a page, every
// byte arrives; where they lie alike, the whole pages change hands (on
// systems that can) and read as zeros where they were.
#include "kit/os/page_moves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kit::os {
namespace {

constexpr std::size_t BUFFER = std::size_t{1} << 20;

// The place of `p` within a page of `page` bytes.
std::size_t placeInPage(const char* p, std::size_t page) {
  return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p) % page);
}

TEST(PageMoves, EveryByteArrives) {
  const std::size_t page = movablePageSize();
  const std::size_t unit = page > 0 ? page : 4096;
  const struct {
    const char* what;
    std::size_t fromPlace;  // within a page
    std::size_t toPlace;
    std::size_t size;
  } cases[] = {
      {"alike, many pages and ragged ends", 100, 100, 40 * unit + 300},
      {"alike, both at a page's start", 0, 0, 16 * unit},
      {"alike, less than a page", 10, 10, unit / 2},
      {"alike, across one page boundary only", unit - 8, unit - 8, 16},
      {"not alike", 100, 101, 40 * unit},
      {"nothing", 7, 7, 0},
  };
  for (const auto& row : cases) {
    const std::unique_ptr<char[]> from(new char[BUFFER + 2 * unit]);
    const std::unique_ptr<char[]> to(new char[BUFFER + 2 * unit]);
    char* const source = from.get() + (row.fromPlace + unit - placeInPage(from.get(), unit)) % unit;
    char* const target = to.get() + (row.toPlace + unit - placeInPage(to.get(), unit)) % unit;
    std::string bytes(row.size, '\0');
    for (std::size_t i = 0; i < row.size; ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    bytes.copy(source, row.size);
    const std::size_t handed = moveBytes(target, source, row.size);
    EXPECT_EQ(std::string(target, row.size), bytes) << row.what;
    const bool alike = row.fromPlace == row.toPlace;
    if (page == 0 || !alike) {
      EXPECT_EQ(handed, 0u) << row.what;
      continue;
    }
    // The whole pages inside the target's range, and zeros where they were.
    const std::size_t head = (page - placeInPage(target, page)) % page;
    const std::size_t whole = row.size > head ? (row.size - head) / page * page : 0;
    EXPECT_EQ(handed, whole) << row.what;
    EXPECT_EQ(std::string(source + head, whole), std::string(whole, '\0')) << row.what;
  }
}

}  // namespace
}  // namespace kit::os
