// The editors' line-break rule, as the core writes it once for both
// backends.
#include "kit/core/line_breaks.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/core/utf16.h"
#include "tests/kit/editor_contract.h"

namespace kit::core {
namespace {

// What every editor hands back for a text is that text up to its first zero
// unit with every break as CR LF.
TEST(LineBreaks, TheEditorsContractIsTheTextWithCrLfBreaks) {
  for (const auto& row : editor_contract::lineBreakCases()) {
    EXPECT_EQ(withCrLfBreaks(upToFirstZero(row.set)), row.read) << row.what;
    EXPECT_EQ(crLfLength(upToFirstZero(row.set)), row.read.size()) << row.what;
  }
}

TEST(LineBreaks, CountsLinesAndTurnsBreaksIntoLoneCrs) {
  const struct {
    const char* what;
    Text text;
    std::size_t lines;
    Text withCr;
  } cases[] = {
      {"empty text is one empty line", u"", 1, u""},
      {"no break", u"abc", 1, u"abc"},
      {"CR LF is one break", u"a\r\nb", 2, u"a\rb"},
      {"lone CR and lone LF", u"a\rb\nc", 3, u"a\rb\rc"},
      {"LF CR is two", u"a\n\rb", 3, u"a\r\rb"},
      {"CR CR LF is two", u"a\r\r\nb", 3, u"a\r\rb"},
      {"a break first and last", u"\nab\r", 3, u"\rab\r"},
      {"a CR LF split by nothing else", u"\r\n\r\n", 3, u"\r\r"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(lineCount(row.text), row.lines) << row.what;
    EXPECT_EQ(withCrBreaks(row.text), row.withCr) << row.what;
    // Either form reads back the same.
    EXPECT_EQ(withCrLfBreaks(withCrBreaks(row.text)), withCrLfBreaks(row.text)) << row.what;
  }
}

// The ends of the parts that partEnd cuts `text` into, front to back.
std::vector<std::size_t> partEnds(std::u16string_view text, std::size_t units, std::size_t lines) {
  std::vector<std::size_t> ends;
  for (std::size_t from = 0; from < text.size();) {
    from = partEnd(text, from, units, lines);
    ends.push_back(from);
  }
  return ends;
}

TEST(LineBreaks, PartsAreWholeLinesWithinTheirLimits) {
  const struct {
    const char* what;
    Text text;
    std::size_t units;
    std::size_t lines;
    std::vector<std::size_t> ends;
  } cases[] = {
      {"lines up to the unit limit", u"ab\ncd\nef\n", 6, 10, {6, 9}},
      {"lines up to the line limit", u"a\nb\nc\nd", 100, 2, {4, 7}},
      {"never between the CR and the LF", u"abcd\r\nef", 5, 10, {6, 8}},
      {"a lone CR ends a line", u"ab\rcd\ref", 3, 10, {3, 6, 8}},
      {"a line longer than the limit is a part of its own", u"a\nlong line\nb", 4, 10, {2, 12, 13}},
      {"no break at all is one part", u"no break here", 4, 10, {13}},
      {"empty lines up to the line limit", u"\r\n\r\n\r\n\r\n\r\n", 100, 2, {4, 8, 10}},
      {"a last line without a break", u"ab\ncd", 3, 10, {3, 5}},
  };
  for (const auto& row : cases)
    EXPECT_EQ(partEnds(row.text, row.units, row.lines), row.ends) << row.what;
}

// A text taken in a part at a time has every break it had, none doubled
// or lost where two parts meet.
TEST(LineBreaks, PartsTogetherHoldTheTextsBreaks) {
  for (const auto& row : editor_contract::lineBreakCases()) {
    const std::u16string_view text = upToFirstZero(row.set);
    for (std::size_t units = 1; units <= 4; ++units) {
      Text joined;
      std::size_t from = 0;
      for (std::size_t end : partEnds(text, units, 1)) {
        joined += withCrLfBreaks(text.substr(from, end - from));
        from = end;
      }
      EXPECT_EQ(joined, row.read) << row.what << ", parts of " << units << " units";
    }
  }
}

}  // namespace
}  // namespace kit::core
