/*
 * Scales points to pixels in whole-number arithmetic, widened to 64 bits so the product cannot
 * overflow.
 */
#include "kit/core/font_size.h"

#include <limits>

namespace kit::core {

int pointsToPixels(int points, int dotsPerInch) {
  constexpr long long POINTS_PER_INCH = 72;
  const long long product = static_cast<long long>(points) * dotsPerInch;
  // Division cuts toward zero, so half goes on first: 10 points at 100 dpi give (1000 + 36) / 72 =
  // 14.
  const long long half = POINTS_PER_INCH / 2;
  const long long pixels = (product >= 0 ? product + half : product - half) / POINTS_PER_INCH;
  if (pixels > std::numeric_limits<int>::max() || pixels < -std::numeric_limits<int>::max())
    return -1;
  return static_cast<int>(pixels);
}

}  // namespace kit::core
