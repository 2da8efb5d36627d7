// Points to pixels as both backends size their fonts: rounded as the
// system's MulDiv rounds, before each backend's sign.
#include "kit/core/font_size.h"

#include <gtest/gtest.h>

#include <climits>

namespace kit::core {
namespace {

TEST(PointsToPixels, RoundsToTheNearestWithHalvesAwayFromZero) {
  const struct {
    int points;
    int dotsPerInch;
    int pixels;
  } cases[] = {
      {15, 96, 20},   // the program's font on a standard screen
      {15, 144, 30},  // and at one and a half times its resolution
      {15, 120, 25},
      {10, 96, 13},   // 13.33 rounds down
      {11, 96, 15},   // 14.67 rounds up
      {1, 108, 2},    // 1.5: a half rounds up
      {-1, 108, -2},  // and away from zero below it
      {-10, 96, -13},
      {0, 96, 0},
      {9, 0, 0},
      {12, STANDARD_DPI, 16},
      {INT_MAX, 72, INT_MAX},
      {INT_MAX / 2 + 1, 144, -1},  // past int's range: -1, as MulDiv says
      {INT_MIN, 72, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pointsToPixels(c.points, c.dotsPerInch), c.pixels)
        << c.points << " pt at " << c.dotsPerInch << " dpi";
}

}  // namespace
}  // namespace kit::core
