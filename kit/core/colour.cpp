#include "kit/core/colour.h"

#include "kit/kit.h"

namespace kit {

// Unmasked on purpose: callers pass 0-255 and the sum is the COLORREF layout.
std::uint32_t packRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red + green * 256u + blue * 65536u;
}

}  // namespace kit

namespace kit::core {

bool BackgroundColour::change(std::uint32_t colour) {
  if (colour_ == colour) return false;
  colour_ = colour;
  return true;
}

}  // namespace kit::core
