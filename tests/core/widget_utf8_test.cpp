// The Linux editor widget's form of a text, made in the text's own memory:
// whatever the mix of characters and breaks, and whether its parts are
// copied or their pages handed over, the bytes are the text's UTF-8 with CR
// LF breaks, the room asked for is exactly theirs, and the breaks are
// counted.
#include "kit/core/widget_utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "kit/core/line_breaks.h"
#include "kit/core/utf16.h"
#include "kit/core/utf8_codec.h"
#include "tests/kit/editor_contract.h"

namespace kit::core {
namespace {

struct Written {
  std::string bytes;
  std::size_t reserved = 0;
  std::size_t lineBreaks = 0;
};

struct Way {
  const char* what;
  Sharing sharing;
  std::size_t leastMovable;
};

// Made whole on one thread, and in many small parts at once, whose starts
// fall everywhere; copied, or handed over by pages wherever they can be.
constexpr Way WAYS[] = {{"one part", {1, 1}, SIZE_MAX},
                        {"parts of 97 units", {8, 97}, SIZE_MAX},
                        {"parts of 97 units, pages handed over", {8, 97}, 0}};

Written write(const Text& text, const Way& way) {
  Written written;
  std::string room;
  const WidgetText made =
      writeWidgetUtf8(text, way.sharing, way.leastMovable, [&](std::size_t bytes) {
        EXPECT_EQ(written.reserved, 0u) << "room is asked for once";
        written.reserved = bytes;
        room.assign(bytes, '\x7F');
        return room.data();
      });
  EXPECT_EQ(made.bytes, written.reserved) << "the room asked for is filled";
  room.resize(made.bytes);
  written.bytes = std::move(room);
  written.lineBreaks = made.lineBreaks;
  return written;
}

// What the widget must hold for a text.
std::string expected(const Text& text) { return toUtf8(withCrLfBreaks(upToFirstZero(text))); }

void expectWritten(const Text& text, const std::string& what, const Way* ways = std::begin(WAYS),
                   const Way* end = std::end(WAYS)) {
  const std::string want = expected(text);
  for (const Way* way = ways; way != end; ++way) {
    const Written written = write(text, *way);
    const std::string how = what + ", " + way->what;
    EXPECT_TRUE(written.bytes == want) << how;
    EXPECT_EQ(written.lineBreaks,
              static_cast<std::size_t>(std::count(want.begin(), want.end(), '\n')))
        << how;
    // Read back, an unpaired surrogate is the U+FFFD its bytes say.
    EXPECT_TRUE(fromWidgetUtf8(written.bytes) == fromUtf8(written.bytes)) << how;
  }
}

using editor_contract::repeated;

// Appended in turn rather than with operator+, about which GCC 12 warns
// wrongly for 32-bit targets.
Text joined(std::initializer_list<std::u16string_view> parts) {
  Text text;
  for (const std::u16string_view part : parts) text += part;
  return text;
}

TEST(WidgetUtf8, HoldsTheEditorsContract) {
  for (const auto& row : editor_contract::lineBreakCases()) expectWritten(row.set, row.what);
}

TEST(WidgetUtf8, LargeTextsOfEveryMix) {
  const struct {
    const char* what;
    Text text;
  } cases[] = {
      {"Latin, Cyrillic and pairs, LF breaks",
       repeated(u"caf\u00E9 \u043C\u0438\u0440 \U0001F600 plain words\n", 4000)},
      {"three-byte characters from the start", repeated(u"\u4E2D\u6587\u5B57\r\n", 20000)},
      {"a run of them longer than the room ASCII made",
       joined({repeated(u"ascii line\r\n", 100), repeated(u"\u4E2D", 150000), u"\r\n",
               repeated(u"tail line\r", 1000)})},
      {"lone breaks deep inside long lines",
       repeated(joined({Text(100, u'a'), u"\n", Text(70, u'b'), u"\r", Text(90, u'c'), u"\r\n"}),
                500)},
      {"pairs across pieces, lone CR breaks",
       joined({u"x", repeated(u"\U0001F600", 70000), u"\r", repeated(u"\U0001F600\r", 3000)})},
      {"a pair on a piece's edge", joined({Text(65535, u'a'), u"\U0001F600b"})},
      {"CR LF on a piece's edge", joined({Text(65535, u'a'), u"\r\nb"})},
      {"a zero unit past the first piece", joined({Text(70000, u'a'), {u"\r\0b", 3}})},
      {"a zero unit after the room ran out", joined({repeated(u"\u4E2D", 90000), {u"x\0y", 3}})},
      {"an unpaired high surrogate on a piece's edge",
       joined({Text(65535, u'a'), Text(1, char16_t(0xD800)), u"b"})},
  };
  for (const auto& row : cases) expectWritten(row.text, row.what);
}

// Units that make the parts' starts hard to find: breaks of every form,
// pairs and their lone halves, three-byte characters, a rare zero.
TEST(WidgetUtf8, TangledTextsInParts) {
  const char16_t alphabet[] = {u'a', u' ', u'\r', u'\n', 0x00E9, 0x4E2D, 0xD83D, 0xDE00};
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    Text text(500 + seed * 29, u'a');
    for (char16_t& unit : text) unit = alphabet[pick(random)];
    if (seed % 5 == 0) text[text.size() * 3 / 4] = u'\0';
    expectWritten(text, "seed " + std::to_string(seed));
  }
  expectWritten(Text(5000, u'\r'), "nothing but CR");
}

// The bytes overtake the units still to be read only when a piece makes
// more bytes than the room left in front of it: three-byte characters after
// a little ASCII, in short pieces cut by lone breaks. Every room from none
// to past a piece's own size: a margin for working in place that is short
// of the piece's size by even one byte fails here.
TEST(WidgetUtf8, ThreeByteRunsNeverOvertakeTheUnitsInPlace) {
  for (std::size_t ascii = 0; ascii <= 24; ++ascii) {
    for (std::size_t wide = 1; wide <= 40; ++wide) {
      const Text text = joined({Text(ascii, u'a'), u"\n", repeated(u"\u4E2D", wide), u"\n",
                                repeated(u"\u4E2Dz\n", 3), u"tail"});
      expectWritten(text, std::to_string(ascii) + " ASCII, " + std::to_string(wide) + " wide");
    }
  }
}

// Parts of a megabyte and more, across blocks of the kinds that take each
// way a part's bytes can go: ASCII (in line with the pages it goes to),
// Latin and Cyrillic letters among ASCII (moved in line first), Cyrillic
// alone (two bytes a unit, no room to move it in line: copied), CJK (too
// wide to be made in place), emoji among ASCII; a lone CR at the end.
TEST(WidgetUtf8, LargePartsHandedOverByPages) {
  constexpr std::size_t PART = std::size_t{1} << 20;
  const Text text =
      joined({repeated(u"plain ascii words in a line\r\n", PART / 29),
              repeated(u"caf\u00E9 \u043C\u0438\u0440 words\n", PART / 15),
              repeated(u"\u043C\u0438\u0440", PART / 3), repeated(u"\u4E2D\u6587\r\n", PART / 4),
              repeated(u"\U0001F600 face\r", PART / 7), u"\r"});
  const Way ways[] = {{"four parts, pages handed over", {4, PART / 2}, 0},
                      {"four parts, copied", {4, PART / 2}, SIZE_MAX}};
  expectWritten(text, "five kinds of megabyte", std::begin(ways), std::end(ways));
}

TEST(WidgetUtf8, ReadsEveryBreakBackAsCrLf) {
  const struct {
    const char* what;
    std::string bytes;
    Text text;
  } cases[] = {
      {"empty", "", u""},
      {"lone LF, lone CR, CR LF", "a\nb\rc\r\nd", u"a\r\nb\r\nc\r\nd"},
      {"a break at each end", "\rx\n", u"\r\nx\r\n"},
      {"a zero byte is a character", std::string("a\0b", 3), Text(u"a\0b", 3)},
      {"multi-byte characters and a pair", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       u"\u00E9\u4E2D\U0001F600"},
      {"more breaks than room", "\n\n\n\n", u"\r\n\r\n\r\n\r\n"},
  };
  for (const auto& row : cases) EXPECT_EQ(fromWidgetUtf8(row.bytes), row.text) << row.what;
}

}  // namespace
}  // namespace kit::core
