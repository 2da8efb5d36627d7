// The Linux editor widget's form of a text, made in the text's own memory:
// whatever the mix of characters and breaks, the bytes handed over are the
// text's UTF-8 with CR LF breaks, and no more room is asked than they need.
#include "kit/core/widget_utf8.h"

#include <gtest/gtest.h>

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

constexpr std::size_t CHUNK = 4096;

struct Written {
  std::string bytes;
  std::size_t reserved = 0;
};

// Made whole on one thread, and in many small parts at once, whose starts
// fall everywhere.
constexpr Sharing SHARINGS[] = {{1, 1}, {8, 97}};

Written write(const Text& text, const Sharing& sharing) {
  Written written;
  writeWidgetUtf8(
      text, CHUNK, sharing, [&](std::size_t bytes) { written.reserved = bytes; },
      [&](const char* bytes, std::size_t size) {
        EXPECT_LE(size, CHUNK + 3 * 65536 + 2) << "one chunk at a time";
        written.bytes.append(bytes, size);
      });
  return written;
}

// What the widget must hold for a text.
std::string expected(const Text& text) { return toUtf8(withCrLfBreaks(upToFirstZero(text))); }

void expectWritten(const Text& text, const std::string& what) {
  for (const Sharing& sharing : SHARINGS) {
    const Written written = write(text, sharing);
    const std::string how = what + " in " + std::to_string(sharing.threads) + " threads";
    EXPECT_TRUE(written.bytes == expected(text)) << how;
    EXPECT_GE(written.reserved, written.bytes.size()) << how;
    EXPECT_LE(written.reserved, written.bytes.size() + written.bytes.size() / 2 + 8) << how;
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
