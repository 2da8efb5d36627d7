// A status bar's fields as both backends keep them: at most
// kit::STATUS_FIELDS_MAX, side by side from the bar's left edge, and drawn
// no lower than the system's bars draw theirs.
#pragma once

#include <vector>

namespace kit::core {

// The fields' inner height in pixels, borders excluded: at least this, more
// when the bar's font needs it.
inline constexpr int MIN_STATUS_DRAWING_HEIGHT = 18;

// The fields' inner height for a font whose text needs `textHeight` pixels.
int statusDrawingHeight(int textHeight);

class StatusFields {
 public:
  // Appends a field of that width; false, and nothing appended, once the bar
  // holds kit::STATUS_FIELDS_MAX.
  bool append(int width);

  // Whether a field has that index.
  bool has(int index) const;

  std::size_t count() const { return widths_.size(); }

  // Each field's right edge: the sum of its own and all earlier widths.
  std::vector<int> rightEdges() const;

 private:
  std::vector<int> widths_;
};

}  // namespace kit::core
