// A file read on several threads gives the text that reading it front to
// back gives, wherever the ranges fall.
#include "kit/core/parallel_read.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kit/core/files.h"
#include "kit/core/utf8_codec.h"
#include "tests/core/files_support.h"

namespace files_test {
namespace {

using kit::Text;
using kit::core::decodeDocument;
using kit::core::Sharing;

// Many short ranges, so that their starts fall everywhere.
constexpr Sharing MANY_SMALL_RANGES{8, 64};

std::string repeated(const std::string& piece, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += piece;
  return bytes;
}

// Bytes in which a unit's start is hard to find: lead bytes of every
// length, continuation bytes, bytes that are never UTF-8, breaks.
std::string tangle(unsigned seed, std::size_t size) {
  static const unsigned char alphabet[] = {'a',  ' ',  '\r', '\n', 0xC3, 0xA9, 0xE6, 0x97,
                                           0xA5, 0xF0, 0x9F, 0x98, 0x80, 0xBF, 0xF8, 0xFF};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(alphabet[pick(random)]);
  return bytes;
}

struct Case {
  const char* what;
  std::string bytes;
  bool shared;  // whether the ranges find their starts
};

class ParallelRead : public ::testing::Test {
 protected:
  // Reads the file's document as the files do, with the given sharing.
  // Returns whether it was shared out; `text` holds what was read.
  bool readShared(const std::string& bytes, Text& text) {
    const fs::path path = folder.path() / "document.txt";
    writeBytes(path, bytes);
    kit::os::NativeFile file = kit::os::NativeFile::openForReading(path.native());
    EXPECT_TRUE(file.valid());
    text.clear();
    text.reserve(bytes.size());
    return kit::core::readDocumentInParallel(file, file.size(), text, MANY_SMALL_RANGES);
  }

  TempFolder folder;
};

TEST_F(ParallelRead, GivesTheTextOfReadingFrontToBack) {
  const std::string mixed = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xD0\x96\r\n";
  const Case cases[] = {
      {"ascii lines", repeated("the quick brown fox\r\n", 4000), true},
      {"mixed lines", repeated(mixed, 4000), true},
      {"three-byte characters only", repeated("\xE6\x97\xA5", 4000), true},
      {"a zero byte in a later range", repeated(mixed, 2000) + '\0' + repeated(mixed, 2000), true},
      {"a zero byte in the first range", "ab" + std::string(1, '\0') + repeated(mixed, 4000), true},
      {"a unit cut short by the end", repeated(mixed, 4000) + "\xF0\x9F", true},
      {"a unit taking a zero byte along",
       repeated(mixed, 2000) + "\xE6" + '\0' + "x" + repeated(mixed, 2000), true},
      {"four-byte leads only", repeated("\xF0", 4000), false},
      {"two-byte leads only", repeated("\xC3", 4001), false},
  };
  for (const Case& c : cases) {
    Text text;
    EXPECT_EQ(readShared(c.bytes, text), c.shared) << c.what;
    EXPECT_EQ(text, c.shared ? decodeDocument(c.bytes) : Text()) << c.what;
  }
}

TEST_F(ParallelRead, GivesTheTextOfReadingFrontToBackForTangledBytes) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const std::string bytes = tangle(seed, 1000 + seed * 13);
    Text text;
    EXPECT_TRUE(readShared(bytes, text)) << "seed " << seed;
    EXPECT_EQ(text, decodeDocument(bytes)) << "seed " << seed;
  }
}

TEST_F(ParallelRead, TooSmallAFileOrTooLittleRoomIsLeftToTheCaller) {
  const fs::path path = folder.path() / "small.txt";
  writeBytes(path, repeated("abc\r\n", 1000));
  kit::os::NativeFile file = kit::os::NativeFile::openForReading(path.native());
  Text text;
  EXPECT_FALSE(kit::core::readDocumentInParallel(file, file.size(), text, MANY_SMALL_RANGES));
  text.reserve(file.size());
  EXPECT_FALSE(kit::core::readDocumentInParallel(file, file.size(), text, {1, 64}));
  EXPECT_FALSE(kit::core::readDocumentInParallel(file, file.size(), text, {8, 4096}));
  EXPECT_TRUE(text.empty());
}

// The files' own sharing, on a file large enough for it.
TEST_F(ParallelRead, ALargeFileReadsThroughTheFilesAsFrontToBack) {
  const std::string bytes =
      repeated("caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 x\r\n", 9 << 20) + '\0' + "after the end";
  const fs::path path = folder.path() / "large.txt";
  writeBytes(path, bytes);
  constexpr int SLOT = 3;
  ASSERT_NE(kit::openForReading(SLOT, textOf(path)), 0);
  const Text text = kit::readAllText(SLOT, kit::READ_TO_END);
  EXPECT_NE(kit::releaseFile(SLOT), 0);
  EXPECT_TRUE(text == decodeDocument(bytes));
}

}  // namespace
}  // namespace files_test
