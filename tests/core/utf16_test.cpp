// The rules about UTF-16 units that the kit's readers share.
#include "kit/core/utf16.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit::core {
namespace {

// Checks two helpers on UTF-16 units: upToFirstZero cuts a view before its first zero unit, and
// isHighSurrogate picks out the first half of a pair. Rows with a zero inside pass their length
// explicitly, because a view made from the bare pointer would already stop at that zero.
TEST(UpToFirstZero, Cases) {
  struct Case {
    const char* what;
    std::u16string_view units;
    std::u16string_view expected;
  };
  const std::vector<Case> cases = {
      {"no units", std::u16string_view{}, u""},
      {"no zero: every unit, as of a block without its terminator", u"abc", u"abc"},
      {"the terminator after the text", std::u16string_view{u"abc\0", 4}, u"abc"},
      {"a zero inside ends the text", std::u16string_view{u"ab\0cd", 5}, u"ab"},
      {"a zero first leaves nothing", std::u16string_view{u"\0ab", 3}, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(upToFirstZero(c.units), c.expected) << c.what;
}

// Tries both ends of the range 0xD800 to 0xDBFF and their neighbours, so a bound off by one fails.
TEST(IsHighSurrogate, Cases) {
  struct Case {
    const char* what;
    char16_t unit;
    bool high;
  };
  const std::vector<Case> cases = {
      {"the last unit before the surrogates", 0xD7FF, false},
      {"the first high surrogate", 0xD800, true},
      {"the last high surrogate", 0xDBFF, true},
      {"the first low surrogate", 0xDC00, false},
      {"the last low surrogate", 0xDFFF, false},
      {"a letter", u'a', false},
  };
  for (const Case& c : cases) EXPECT_EQ(isHighSurrogate(c.unit), c.high) << c.what;
}

}  // namespace
}  // namespace kit::core
