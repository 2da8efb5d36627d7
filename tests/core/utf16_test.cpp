// The rules about UTF-16 units that the kit's readers share.
#include "kit/core/utf16.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit::core {
namespace {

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

}  // namespace
}  // namespace kit::core
