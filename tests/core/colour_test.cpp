// Colour values: red in the low byte, then green, then blue; and a
// window's background colour, which the same colour again leaves alone.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kit/core/colour.h"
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

TEST(BackgroundColour, ChangesOnlyForAColourItDoesNotHave) {
  const std::uint32_t cyan = packRgb(23, 201, 232);
  const struct {
    const char* what;
    std::vector<std::uint32_t> set;
    bool forgotten;  // before the last one
    bool changed;    // by the last one
    std::optional<std::uint32_t> after;
  } cases[] = {
      {"the first colour", {cyan}, false, true, cyan},
      {"black as the first", {0}, false, true, 0u},
      {"the same again", {cyan, cyan}, false, false, cyan},
      {"another", {cyan, 0}, false, true, 0u},
      {"back to the first", {cyan, 0, cyan}, false, true, cyan},
      {"the same after it was forgotten", {cyan, cyan}, true, true, cyan},
  };
  for (const auto& c : cases) {
    core::BackgroundColour background;
    EXPECT_EQ(background.value(), std::nullopt);
    bool changed = false;
    for (std::size_t i = 0; i < c.set.size(); ++i) {
      if (c.forgotten && i + 1 == c.set.size()) background.forget();
      changed = background.change(c.set[i]);
    }
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(background.value(), c.after) << c.what;
  }
}

}  // namespace
}  // namespace kit
