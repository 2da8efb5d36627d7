// Colour values: red in the low byte, then green, then blue.
#include <gtest/gtest.h>

#include "kit/kit.h"

namespace kit {
namespace {

TEST(PackRgb, RedGreenBlueFromTheLowByteUp) {
  EXPECT_EQ(packRgb(23, 201, 232), 0x00E8C917u);  // the main window's colour
  EXPECT_EQ(packRgb(0, 0, 0), 0u);
  EXPECT_EQ(packRgb(255, 0, 0), 0x0000FFu);
  EXPECT_EQ(packRgb(0, 255, 0), 0x00FF00u);
  EXPECT_EQ(packRgb(0, 0, 255), 0xFF0000u);
  // Components are added unmasked, so an out-of-range one carries over.
  EXPECT_EQ(packRgb(256, 0, 0), 0x000100u);
}

}  // namespace
}  // namespace kit
