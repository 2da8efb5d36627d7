#include "kit/kit.h"

namespace kit {

// Unmasked on purpose: callers pass 0-255 and the sum is the COLORREF layout.
std::uint32_t packRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red + green * 256u + blue * 65536u;
}

}  // namespace kit
