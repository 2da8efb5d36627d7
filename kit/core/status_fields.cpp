/*
 * Keeps field widths in the order they were appended and turns them into positions.
 */
#include "kit/core/status_fields.h"

#include <algorithm>

#include "kit/kit.h"

namespace kit::core {

int statusDrawingHeight(int textHeight) { return std::max(MIN_STATUS_DRAWING_HEIGHT, textHeight); }

bool StatusFields::append(int width) {
  // A full list is left as it was.
  if (widths_.size() >= static_cast<std::size_t>(STATUS_FIELDS_MAX)) return false;
  widths_.push_back(width);
  return true;
}

bool StatusFields::has(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < widths_.size();
}

std::vector<int> StatusFields::rightEdges() const {
  std::vector<int> edges;
  int edge = 0;
  // Each edge is the sum of the widths so far: 100, 50 and 80 give 100, 150 and 230.
  for (int width : widths_) edges.push_back(edge += width);
  return edges;
}

}  // namespace kit::core
