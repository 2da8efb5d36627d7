// A window's background colour as both backends keep it.
#pragma once

#include <cstdint>
#include <optional>

namespace kit::core {

// The colour a window paints outside its controls: the system's own until
// one is set. Setting the colour it already has changes nothing, so that
// nothing is painted again.
class BackgroundColour {
 public:
  // True when the colour is not the one set (or none is): it is from now on.
  bool change(std::uint32_t colour);

  // Back to the system's own.
  void forget() { colour_.reset(); }

  std::optional<std::uint32_t> value() const { return colour_; }

 private:
  std::optional<std::uint32_t> colour_;
};

}  // namespace kit::core
