// What every backend's editor does with a text that is set and read back:
// one table, run against each real widget and against the core's rules.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace editor_contract {

// A piece of text that many times over, for the large texts of the tables.
inline kit::Text repeated(std::u16string_view piece, std::size_t times) {
  kit::Text text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct LineBreakCase {
  const char* what;
  kit::Text set;
  kit::Text read;
};

inline const std::vector<LineBreakCase>& lineBreakCases() {
  static const std::vector<LineBreakCase> cases = {
      {"a lone LF between letters", u"a\nb", u"a\r\nb"},
      {"a lone CR between letters", u"a\rb", u"a\r\nb"},
      {"CR LF stays one break", u"a\r\nb", u"a\r\nb"},
      {"LF CR is two breaks", u"a\n\rb", u"a\r\n\r\nb"},
      {"an empty line between", u"a\n\nb", u"a\r\n\r\nb"},
      {"mixed forms", u"1\r2\n3\r\n4", u"1\r\n2\r\n3\r\n4"},
      {"a lone CR then CR LF, not a soft break", u"a\r\r\nb", u"a\r\n\r\nb"},
      {"mixed runs", u"\r\r\n\n", u"\r\n\r\n\r\n"},
      {"a final break is kept, none added", u"line\n", u"line\r\n"},
      {"empty text empties the editor", u"", u""},
      {"a zero unit ends the text", kit::Text(u"ab\0cd", 5), u"ab"},
      {"a tab, Cyrillic, the euro sign and an emoji", u"\t\u0436\u20AC\U0001F600",
       u"\t\u0436\u20AC\U0001F600"},
      {"accents and CJK: U+00E9 U+4E2D", u"\u00E9\u4E2D", u"\u00E9\u4E2D"},
  };
  return cases;
}

}  // namespace editor_contract
