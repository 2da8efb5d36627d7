// The UTF-8 codec and the document byte rules, as tables of cases.
#include "kit/core/utf8_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::core {
namespace {

// Checks the codec by comparing its output with tables that pair an input with the exact result,
// and then by moving one odd byte or unit through long runs. Plain decoding and document decoding
// have separate tables because they differ on ill-formed input: 41 E2 82 gives A and U+FFFD in the
// first, but only A in the second. Document decoding is also fed in pieces, and a round trip joins
// both directions. Inputs are built from lists of numbers, so that zeros and bytes above 7F can
// stand anywhere in them.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// Each value becomes one UTF-16 unit, so a character past U+FFFF must be listed as its two
// surrogates; 0x1F600 given whole would be cut to 0xF600.
Text units(std::initializer_list<int> values) {
  Text out;
  for (int value : values) out.push_back(static_cast<char16_t>(value));
  return out;
}

// An int, so that it can stand in the lists for units beside letters and other numbers.
constexpr int FFFD = 0xFFFD;

// Serves both decode tables. The first member is printed when a case fails, which is the only sign
// of which row it was.
struct DecodeCase {
  const char* what;
  std::string in;
  Text out;
};

// Plain UTF-8 decoding, U+FFFD per maximal ill-formed subpart: the
// Unicode Standard's own examples (chapter 3, Tables 3-8 to 3-11) first.
const std::vector<DecodeCase> PLAIN_CASES = {
    {"Unicode table: maximal subparts",
     bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
     units({'a', FFFD, FFFD, FFFD, 'b', FFFD, 'c', FFFD, FFFD, 'd'})},
    {"Unicode table: non-shortest forms",
     bytes({0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41}),
     units({FFFD, FFFD, FFFD, FFFD, FFFD, FFFD, FFFD, FFFD, 'A'})},
    {"Unicode table: encoded surrogates",
     bytes({0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0xED, 0xAF, 0x41}),
     units({FFFD, FFFD, FFFD, FFFD, FFFD, FFFD, FFFD, FFFD, 'A'})},
    {"Unicode table: past U+10FFFF and FF",
     bytes({0xF4, 0x91, 0x92, 0x93, 0xFF, 0x41, 0x80, 0xBF, 0x42}),
     units({FFFD, FFFD, FFFD, FFFD, FFFD, 'A', FFFD, FFFD, 'B'})},
    {"Unicode table: truncated sequences",
     bytes({0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}),
     units({FFFD, FFFD, FFFD, FFFD, 'A'})},
    {"two, three and four bytes", bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}),
     units({0xE9, 0x20AC, 0xD83D, 0xDE00})},
    {"range ends U+0080 U+07FF U+0800 U+FFFF U+10000 U+10FFFF",
     bytes({0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80,
            0xF4, 0x8F, 0xBF, 0xBF}),
     units({0x80, 0x7FF, 0x800, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF})},
    {"last before surrogates, ED 9F BF", bytes({0xED, 0x9F, 0xBF}), units({0xD7FF})},
    {"F5 and up are never leads", bytes({0xF5, 0x80, 0x80, 0x80}), units({FFFD, FFFD, FFFD, FFFD})},
    {"a zero byte ends the text", bytes({0x41, 0x00, 0x42}), units({'A'})},
    {"a lead cut by the end", bytes({0x41, 0xE2, 0x82}), units({'A', FFFD})},
};

// In the first row F1 80 80, E1 80 and C2 are each the start of a sequence that breaks off, and
// each gives one U+FFFD, not one per byte; the stray 80 and BF bytes give one apiece. So 13 bytes
// become 10 units.
TEST(Utf8Decode, PlainCases) {
  for (const auto& c : PLAIN_CASES) EXPECT_EQ(fromUtf8(c.in), c.out) << c.what;
}

// The document rules: stray bytes become "?", a lead takes its bytes along
// whatever they are, a unit cut short by the end is dropped with them.
const std::vector<DecodeCase> DOCUMENT_CASES = {
    {"empty file", "", u""},
    {"abc CR LF", "abc\r\n", u"abc\r\n"},
    {"LF only, lone CR and CR LF pass", "a\nb\rc\r\n", u"a\nb\rc\r\n"},
    {"byte-order mark kept as U+FEFF", bytes({0xEF, 0xBB, 0xBF, 0x41}), units({0xFEFF, 'A'})},
    {"UTF-16 file FF FE 48 00 69 00", bytes({0xFF, 0xFE, 0x48, 0x00, 0x69, 0x00}), u"??H"},
    {"zero byte ends the text", bytes({0x41, 0x00, 0x42}), u"A"},
    {"80 between letters", bytes({0x41, 0x80, 0x42}), u"A?B"},
    {"FF between letters", bytes({0x41, 0xFF, 0x42}), u"A?B"},
    {"F8 is no lead", bytes({0xF8, 0x41}), u"?A"},
    {"three-byte unit cut short at the end", bytes({0x41, 0xE2, 0x82}), u"A"},
    {"four-byte unit cut short at the end", bytes({0x41, 0xF0, 0x9F, 0x98}), u"A"},
    {"single-byte code page: E9 73 at the end", bytes({0x63, 0x61, 0x66, 0xE9, 0x73}), u"caf"},
    {"E9 mid-text takes two letters along", bytes({0x63, 0x61, 0x66, 0xE9, 0x20, 0x6F, 0x6B}),
     units({'c', 'a', 'f', FFFD, ' ', 'o', 'k'})},
    {"a unit takes ASCII along", bytes({0xE2, 0x41, 0x42, 0x43}), units({FFFD, 'A', 'B', 'C'})},
    {"a stray byte inside a unit is U+FFFD, not ?", bytes({0xC0, 0x80}), units({FFFD, FFFD})},
    {"zero byte inside a unit ends the text", bytes({0x41, 0xC3, 0x00, 0x42}), units({'A', FFFD})},
    {"overlong E0 80 80", bytes({0xE0, 0x80, 0x80}), units({FFFD, FFFD, FFFD})},
    {"encoded surrogate ED A0 80", bytes({0xED, 0xA0, 0x80}), units({FFFD, FFFD, FFFD})},
    {"past U+10FFFF: F4 90 80 80", bytes({0xF4, 0x90, 0x80, 0x80}),
     units({FFFD, FFFD, FFFD, FFFD})},
    {"F5-F7 open a four-byte unit", bytes({0xF5, 0x41, 0x42, 0x43, 0x44}),
     units({FFFD, 'A', 'B', 'C', 'D'})},
    {"surrogate pair", bytes({0xF0, 0x9F, 0x98, 0x80}), units({0xD83D, 0xDE00})},
    {"Unicode's maximal-subpart bytes, document rules",
     bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
     units({'a', FFFD, FFFD, '?', FFFD, 'b', '?', 'c', '?', '?', 'd'})},
};

// The last row has the same bytes as the first plain one but gives 11 units. F1 takes the next
// three bytes along, 80 80 E1, which yield two U+FFFD; the 80 after them is then stray and becomes
// "?". C2 takes the letter b along, which still comes out after a U+FFFD.
TEST(DocumentDecode, Cases) {
  for (const auto& c : DOCUMENT_CASES) EXPECT_EQ(decodeDocument(c.in), c.out) << c.what;
}

// A file arrives in buffers; every cut must give the same text.
TEST(DocumentDecode, AnyCutGivesTheSameText) {
  for (const auto& c : DOCUMENT_CASES) {
    // Both cuts run from 0 to the full size and may coincide, so empty pieces at the start, middle
    // and end are fed too. An input of 3 bytes is tried in 10 ways, the empty one in a single way.
    for (std::size_t first = 0; first <= c.in.size(); ++first) {
      for (std::size_t second = first; second <= c.in.size(); ++second) {
        Text text;
        DocumentDecoder decoder(text);
        decoder.feed(c.in.data(), first);
        decoder.feed(c.in.data() + first, second - first);
        // This piece is fed even when a zero byte came earlier, so the decoder has to remember
        // that the text has ended: 41 00 42 cut after the zero must still give A alone.
        decoder.feed(c.in.data() + second, c.in.size() - second);
        // The end of a piece does not tell whether a unit goes on in the next one. Only this call
        // says that no more bytes follow, so the text is compared after it.
        decoder.finish();
        EXPECT_EQ(text, c.out) << c.what << ", cut at " << first << " and " << second;
      }
    }
  }
}

// The ASCII fast path works in blocks: a zero or a non-ASCII byte at any
// offset of a block, in a long run, must still be seen.
TEST(DocumentDecode, OddBytesAtEveryOffsetOfALongRun) {
  const std::string run(40, 'x');
  // With the zero at offset 0 the expected text is empty; at offset 39 it is the first 39 letters.
  for (std::size_t at = 0; at < run.size(); ++at) {
    std::string withZero = run;
    withZero[at] = '\0';
    EXPECT_EQ(decodeDocument(withZero), Text(at, u'x')) << "zero at " << at;
    EXPECT_EQ(fromUtf8(withZero), Text(at, u'x')) << "zero at " << at;

    std::string withStray = run;
    withStray[at] = static_cast<char>(0x80);
    Text expected(run.size(), u'x');
    expected[at] = u'?';
    EXPECT_EQ(decodeDocument(withStray), expected) << "80 at " << at;
    // The same expectation serves again, as the two decoders differ here only in the mark that
    // stands for a stray byte.
    expected[at] = FFFD;
    EXPECT_EQ(fromUtf8(withStray), expected) << "80 at " << at;
  }
}

// Between characters of another script the ASCII path starts only where an
// ASCII byte stands: a letter or a zero at any place of such a run, then
// more of the run, must still be seen.
TEST(DocumentDecode, AsciiAndZeroAtEveryPlaceOfARunOfAnotherScript) {
  // Each letter takes two bytes, so place n starts at byte 2n. Putting the one-byte x in its place
  // shifts all later letters to odd offsets, which tries them at another alignment.
  constexpr std::size_t LETTERS = 24;
  std::string run;
  for (std::size_t i = 0; i < LETTERS; ++i) run += "\xD0\xB6";  // U+0436
  for (std::size_t at = 0; at < LETTERS; ++at) {
    const std::string before = run.substr(0, 2 * at);
    // At the last place this starts at byte 48, exactly the size of the run; substr allows that
    // and gives an empty string.
    const std::string after = run.substr(2 * at + 2);
    const std::string withLetter = before + "x" + after;
    Text expected(LETTERS, u'\u0436');
    expected[at] = u'x';
    EXPECT_EQ(decodeDocument(withLetter), expected) << "x at " << at;
    EXPECT_EQ(fromUtf8(withLetter), expected) << "x at " << at;
    // The input is well-formed, so encoding the expected text must give back the very same bytes.
    EXPECT_EQ(toUtf8(expected), withLetter) << "x at " << at;

    // The count form is needed because a zero written as a string literal would be taken as an
    // empty string.
    const std::string withZero = before + std::string(1, '\0') + after;
    EXPECT_EQ(decodeDocument(withZero), Text(at, u'\u0436')) << "zero at " << at;
    EXPECT_EQ(fromUtf8(withZero), Text(at, u'\u0436')) << "zero at " << at;
    // The encoder stops at a zero unit just as the decoders stop at a zero byte, so only the
    // letters before it are expected.
    Text zeroUnit(LETTERS, u'\u0436');
    zeroUnit[at] = u'\0';
    EXPECT_EQ(toUtf8(zeroUnit), before) << "zero at " << at;
  }
}

// The decode case turned round: UTF-16 units go in and bytes come out.
struct EncodeCase {
  const char* what;
  Text in;
  std::string out;
};

const std::vector<EncodeCase> ENCODE_CASES = {
    {"empty", u"", ""},
    {"abc", u"abc", "abc"},
    {"U+007F U+0080", units({0x7F, 0x80}), bytes({0x7F, 0xC2, 0x80})},
    {"U+07FF U+0800", units({0x7FF, 0x800}), bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
    {"U+D7FF U+E000 U+FFFF", units({0xD7FF, 0xE000, 0xFFFF}),
     bytes({0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF})},
    {"pair U+1F600", units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
    {"pair U+10000 and U+10FFFF", units({0xD800, 0xDC00, 0xDBFF, 0xDFFF}),
     bytes({0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF})},
    {"lone high surrogate before a letter", units({0xD800, 'a'}), bytes({0xEF, 0xBF, 0xBD, 'a'})},
    {"lone high surrogate at the end", units({'a', 0xDBFF}), bytes({'a', 0xEF, 0xBF, 0xBD})},
    {"lone low surrogate", units({0xDC00}), bytes({0xEF, 0xBF, 0xBD})},
    {"pair in the wrong order", units({0xDC00, 0xD800}),
     bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
    {"two highs then a low", units({0xD800, 0xD800, 0xDC00}),
     bytes({0xEF, 0xBF, 0xBD, 0xF0, 0x90, 0x80, 0x80})},
    {"a zero unit ends the text", units({'a', 'b', 0, 'c'}), "ab"},
    {"CR and LF as they are", u"a\rb\nc\r\n", "a\rb\nc\r\n"},
};

// A surrogate without its partner is written as EF BF BD, the bytes of U+FFFD. In D800 D800 DC00
// the first unit is alone, but the second must still pair with the third and give F0 90 80 80.
TEST(Utf8Encode, Cases) {
  for (const auto& c : ENCODE_CASES) EXPECT_EQ(toUtf8(c.in), c.out) << c.what;
}

TEST(Utf8Encode, OddUnitsAtEveryOffsetOfALongRun) {
  const Text run(24, u'x');
  for (std::size_t at = 0; at < run.size(); ++at) {
    Text withZero = run;
    withZero[at] = u'\0';
    EXPECT_EQ(toUtf8(withZero), std::string(at, 'x')) << "zero at " << at;

    Text withEuro = run;
    withEuro[at] = 0x20AC;
    // One unit becomes three bytes, so the result is 26 bytes long and the letters after the euro
    // sign must follow without a gap or a loss.
    EXPECT_EQ(toUtf8(withEuro),
              std::string(at, 'x') + "\xE2\x82\xAC" + std::string(run.size() - at - 1, 'x'))
        << "euro sign at " << at;
  }
}

// Every well-formed text survives the trip out and back: all of the BMP
// outside the surrogates, and pairs from both ends of the supplementary
// planes.
TEST(Utf8RoundTrip, EveryCharacter) {
  Text text;
  // Starts at 1 because a zero would end the text. The counter is wider than 16 bits, since a
  // char16_t could never pass 0xFFFF and the loop would not end.
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    // Surrogates are left out because alone they turn into U+FFFD and would not come back as they
    // were.
    if (c < 0xD800 || c > 0xDFFF) text.push_back(static_cast<char16_t>(c));
  }
  for (char32_t c : {0x10000, 0x1F600, 0x10FFFF}) {
    // The offset from 0x10000 is split into its upper and lower ten bits. For 0x1F600 it is
    // 0xF600, which gives 0x3D and 0x200, hence the pair D83D DE00.
    text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
  const std::string encoded = toUtf8(text);
  EXPECT_EQ(fromUtf8(encoded), text);
  // On well-formed bytes the document rules must agree with plain decoding; the two part only on
  // ill-formed ones.
  EXPECT_EQ(decodeDocument(encoded), text);
}

}  // namespace
}  // namespace kit::core
