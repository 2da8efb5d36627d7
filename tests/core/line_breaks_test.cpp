// The editors' line-break rule, as the core writes it once for both
// backends.
#include "kit/core/line_breaks.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kit::core
