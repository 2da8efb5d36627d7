// A status bar's fields as both backends keep them: the cap, the indices
// that name a field, the right edges and the drawing height.
#include "kit/core/status_fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"

namespace kit::core {
namespace {

// Fills StatusFields through append and checks what count, has and rightEdges then report;
// statusDrawingHeight is a plain function tested apart from them. append returns false once 256
// fields are held, so 300 appends succeed 256 times. Valid indices run from 0 to count - 1. The
// rows with 256 and -256 would catch an index cut to its low byte, which would turn both into 0.
TEST(StatusFields, TakeFieldsUpToTheCapAndNameThemByIndex) {
  const struct {
    const char* what;
    int appends;
    std::size_t held;
    std::vector<int> fields;  // indices that name one
    std::vector<int> noFields;
  } cases[] = {
      {"a bar with no field", 0, 0, {}, {-1, 0, 1}},
      {"one field", 1, 1, {0}, {-1, 1}},
      {"one short of the cap", STATUS_FIELDS_MAX - 1, 255, {0, 254}, {255}},
      {"the cap", STATUS_FIELDS_MAX, 256, {0, 255}, {256, -256}},
      {"appends past the cap are refused", 300, 256, {255}, {256, 299}},
  };
  for (const auto& c : cases) {
    StatusFields fields;
    int appended = 0;
    for (int i = 0; i < c.appends; ++i) appended += fields.append(1) ? 1 : 0;
    EXPECT_EQ(appended, static_cast<int>(c.held)) << c.what;
    EXPECT_EQ(fields.count(), c.held) << c.what;
    for (int index : c.fields) EXPECT_TRUE(fields.has(index)) << c.what << ": " << index;
    for (int index : c.noFields) EXPECT_FALSE(fields.has(index)) << c.what << ": " << index;
  }
}

// The edges are a running sum: widths 100, 50, 25 give 100, 150, 175. A negative width isn't
// clamped, so -1 then 10 gives -1 and 9.
TEST(StatusFields, EachRightEdgeIsTheSumOfItsAndEarlierWidths) {
  const struct {
    std::vector<int> widths;
    std::vector<int> edges;
  } cases[] = {
      {{}, {}},
      {{100}, {100}},
      {{100, 50, 25}, {100, 150, 175}},
      {{0, 10, 0}, {0, 10, 10}},
      {{-1, 10}, {-1, 9}},  // widths are taken as given
  };
  for (const auto& c : cases) {
    StatusFields fields;
    for (int width : c.widths) ASSERT_TRUE(fields.append(width));
    EXPECT_EQ(fields.rightEdges(), c.edges) << ::testing::PrintToString(c.widths);
  }
}

// The text height counts only above 18: 17 is raised to 18, while 19 stays.
TEST(StatusFields, DrawNoLowerThanEighteenPixels) {
  const struct {
    int textHeight;
    int drawing;
  } cases[] = {{0, 18}, {-5, 18}, {17, 18}, {18, 18}, {19, 19}, {40, 40}};
  for (const auto& c : cases)
    EXPECT_EQ(statusDrawingHeight(c.textHeight), c.drawing) << c.textHeight;
}

}  // namespace
}  // namespace kit::core
