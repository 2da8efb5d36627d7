// A font's size in points as pixels on the screen, the same on every
// platform; each backend gives the result the sign its system wants.
#pragma once

namespace kit::core {

// The screen's vertical resolution, in dots per inch, where it cannot be read.
inline constexpr int STANDARD_DPI = 96;

// points * dotsPerInch / 72 to the nearest whole number, halves away from
// zero, as the system's MulDiv rounds; -1 where the result leaves int's
// range, as MulDiv says.
int pointsToPixels(int points, int dotsPerInch);

}  // namespace kit::core
