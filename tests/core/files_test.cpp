// The kit's file operations on real files in a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/files.h"
#include "kit/core/utf8_codec.h"
#include "kit/kit.h"
#include "tests/core/files_support.h"

namespace files_test {
namespace {

using kit::Text;

constexpr int READ_SLOT = 16;
constexpr int WRITE_SLOT = 9;

class Files : public ::testing::Test {
 protected:
  void TearDown() override { kit::core::releaseAllFiles(); }

  fs::path at(const char* name) const { return folder.path() / name; }

  // What the Open command gets from a file holding these bytes.
  Text readThrough(const fs::path& path) {
    EXPECT_NE(kit::openForReading(READ_SLOT, textOf(path)), 0) << path;
    Text text = kit::readAllText(READ_SLOT, kit::READ_TO_END);
    EXPECT_NE(kit::releaseFile(READ_SLOT), 0);
    return text;
  }

  // The bytes the Save command leaves for a text.
  std::string saveThrough(const fs::path& path, const Text& text) {
    EXPECT_NE(kit::createForWriting(WRITE_SLOT, textOf(path)), 0) << path;
    EXPECT_EQ(kit::writeLine(WRITE_SLOT, text), 2);
    EXPECT_NE(kit::releaseFile(WRITE_SLOT), 0);
    return readBytes(path);
  }

  TempFolder folder;
};

struct ReadCase {
  const char* what;
  std::string bytes;
  Text text;
};

TEST_F(Files, ReadsDocuments) {
  const std::vector<ReadCase> cases = {
      {"empty file", "", u""},
      {"the abc document", "abc\r\n", u"abc\r\n"},
      {"LF line breaks stay LF", "a\nb\n", u"a\nb\n"},
      {"byte-order mark kept",
       "\xEF\xBB\xBF"
       "A",
       u"\uFEFFA"},
      {"UTF-16 file with its byte-order mark", std::string("\xFF\xFEH\0i\0", 6), u"??H"},
      {"a zero byte ends the text", std::string("A\0B", 3), u"A"},
      {"stray bytes 80 and FF",
       "A\x80"
       "B\xFF"
       "C",
       u"A?B?C"},
      {"a three-byte unit cut short", "A\xE2\x82", u"A"},
      {"single-byte code page ending E9 73", "caf\xE9s", u"caf"},
  };
  for (const auto& c : cases) {
    writeBytes(at("doc.txt"), c.bytes);
    EXPECT_EQ(readThrough(at("doc.txt")), c.text) << c.what;
  }
}

// Lines of every length, so that two-, three- and four-byte units fall on
// every offset of the 4096-byte buffer's edges.
TEST_F(Files, ReadsAFileOverManyBuffers) {
  std::string bytes;
  Text text;
  for (int line = 0; bytes.size() < 40000; ++line) {
    for (int pad = 0; pad < line % 7; ++pad) {
      bytes += '.';
      text += u'.';
    }
    bytes += "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\n";
    text += u"caf\u00E9 \u20AC \U0001F600\r\n";
  }
  // A unit cut short by the end, across a buffer edge, is dropped.
  const std::size_t edge = 12 * 4096;
  const std::size_t padding = edge - 1 - bytes.size();
  bytes.append(padding, 'x');
  text.append(padding, u'x');
  writeBytes(at("big.txt"), bytes + "\xF0\x9F");
  EXPECT_EQ(readThrough(at("big.txt")), text);
}

struct WriteCase {
  const char* what;
  Text text;
  std::string bytes;
  Text readBack;  // the saved text and the CR LF the save appended
};

TEST_F(Files, WritesDocumentsAndReadsThemBack) {
  const std::vector<WriteCase> cases = {
      {"empty text", u"", "\r\n", u"\r\n"},
      {"abc", u"abc", "abc\r\n", u"abc\r\n"},
      {"line breaks inside kept as they are", u"a\rb\nc\r\n", "a\rb\nc\r\n\r\n",
       u"a\rb\nc\r\n\r\n"},
      {"a character above U+FFFF", u"\U0001F600", "\xF0\x9F\x98\x80\r\n", u"\U0001F600\r\n"},
      {"an unpaired surrogate", Text(1, char16_t(0xD800)), "\xEF\xBF\xBD\r\n", u"\uFFFD\r\n"},
      {"a zero unit ends the text", Text(u"ab\0cd", 5), "ab\r\n", u"ab\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saveThrough(at("saved.txt"), c.text), c.bytes) << c.what;
    EXPECT_EQ(readThrough(at("saved.txt")), c.readBack) << c.what;
  }
}

// Small pieces wait in the buffer, large ones go straight to the file: the
// bytes still arrive in order, and a pair cut by the encoder's pieces stays
// one character.
TEST_F(Files, WritesLargeAndSmallLinesInOrder) {
  Text large(65535, u'a');
  large += u"\U0001F600";
  large.append(10000, u'\u00E9');
  std::string largeBytes(65535, 'a');
  largeBytes += "\xF0\x9F\x98\x80";
  for (int i = 0; i < 10000; ++i) largeBytes += "\xC3\xA9";

  ASSERT_NE(kit::createForWriting(WRITE_SLOT, textOf(at("mixed.txt"))), 0);
  EXPECT_EQ(kit::writeLine(WRITE_SLOT, u"first"), 2);
  EXPECT_EQ(kit::writeLine(WRITE_SLOT, large), 2);
  EXPECT_EQ(kit::writeLine(WRITE_SLOT, Text(3000, u'z')), 2);
  EXPECT_EQ(kit::writeLine(WRITE_SLOT, Text(3000, u'y')), 2);
  EXPECT_NE(kit::releaseFile(WRITE_SLOT), 0);
  EXPECT_EQ(readBytes(at("mixed.txt")), "first\r\n" + largeBytes + "\r\n" + std::string(3000, 'z') +
                                            "\r\n" + std::string(3000, 'y') + "\r\n");
}

// The old file stays whole until the release puts the new one in its place:
// after a line too long to wait in the buffer, and with nothing written.
TEST_F(Files, TheOldFileStaysUntilTheRelease) {
  const Text longLine(5000, u'n');
  for (const bool writes : {true, false}) {
    writeBytes(at("old.txt"), "old content");
    ASSERT_NE(kit::createForWriting(WRITE_SLOT, textOf(at("old.txt"))), 0);
    if (writes) {
      EXPECT_EQ(kit::writeLine(WRITE_SLOT, longLine), 2);
    }
    EXPECT_EQ(fs::file_size(at("old.txt")), 11u) << "writes: " << writes;
    EXPECT_NE(kit::releaseFile(WRITE_SLOT), 0);
    EXPECT_EQ(readBytes(at("old.txt")), writes ? kit::core::toUtf8(longLine) + "\r\n" : "");
    EXPECT_EQ(namesIn(folder.path()), "old.txt");
  }
}

// A file that nobody may write is refused whoever saves it: root as well, as
// Windows refuses its read-only attribute even to an administrator.
TEST_F(Files, AReadOnlyFileIsRefusedToEveryUser) {
  writeBytes(at("read-only.txt"), "keep");
  ASSERT_TRUE(setMode(at("read-only.txt"),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read));
  EXPECT_EQ(kit::createForWriting(WRITE_SLOT, textOf(at("read-only.txt"))), 0);
  EXPECT_EQ(kit::releaseFile(WRITE_SLOT), 0) << "the number stays free";
  EXPECT_EQ(readBytes(at("read-only.txt")), "keep");
  EXPECT_EQ(namesIn(folder.path()), "read-only.txt");
}

TEST_F(Files, RefusesWhatCannotBeOpened) {
  fs::create_directory(at("folder"));
  const std::vector<std::pair<const char*, Text>> paths = {
      {"empty path", u""},
      {"missing file", textOf(at("missing.txt"))},
      {"file in a missing folder", textOf(at("nowhere") / "file.txt")},
      {"a folder", textOf(at("folder"))},
  };
  for (const auto& [what, path] : paths) {
    EXPECT_EQ(kit::openForReading(READ_SLOT, path), 0) << what;
    EXPECT_EQ(kit::releaseFile(READ_SLOT), 0) << what << ": the number stays free";
  }
  for (const auto& [what, path] : paths) {
    if (path == textOf(at("missing.txt"))) continue;  // that one is created
    EXPECT_EQ(kit::createForWriting(WRITE_SLOT, path), 0) << what;
    EXPECT_EQ(kit::writeLine(WRITE_SLOT, u"x"), 0) << what;
  }
  EXPECT_FALSE(fs::exists(at("nowhere")));
}

TEST_F(Files, UnknownNumbersGiveNeutralResults) {
  EXPECT_EQ(kit::readAllText(3, kit::READ_TO_END), u"");
  EXPECT_EQ(kit::writeLine(3, u"x"), 0);
  EXPECT_EQ(kit::releaseFile(3), 0);

  // A file does only what its mode is for.
  writeBytes(at("a.txt"), "abc");
  ASSERT_NE(kit::openForReading(READ_SLOT, textOf(at("a.txt"))), 0);
  EXPECT_EQ(kit::writeLine(READ_SLOT, u"x"), 0);
  ASSERT_NE(kit::createForWriting(WRITE_SLOT, textOf(at("b.txt"))), 0);
  EXPECT_EQ(kit::readAllText(WRITE_SLOT, kit::READ_TO_END), u"");
  EXPECT_NE(kit::releaseFile(READ_SLOT), 0);
  EXPECT_EQ(kit::releaseFile(READ_SLOT), 0) << "released twice";
  EXPECT_EQ(readBytes(at("a.txt")), "abc");
}

TEST_F(Files, ReusingANumberReleasesItsFileFirst) {
  writeBytes(at("a.txt"), "first");
  writeBytes(at("b.txt"), "second");
  ASSERT_NE(kit::openForReading(READ_SLOT, textOf(at("a.txt"))), 0);
  // The old file is let go before the new open, or it would refuse itself.
  ASSERT_NE(kit::openForReading(READ_SLOT, textOf(at("a.txt"))), 0);
  ASSERT_NE(kit::openForReading(READ_SLOT, textOf(at("b.txt"))), 0);
  EXPECT_EQ(kit::readAllText(READ_SLOT, kit::READ_TO_END), u"second");

  // A replaced file still gets its buffered bytes out.
  ASSERT_NE(kit::createForWriting(WRITE_SLOT, textOf(at("c.txt"))), 0);
  EXPECT_EQ(kit::writeLine(WRITE_SLOT, u"kept"), 2);
  ASSERT_NE(kit::createForWriting(WRITE_SLOT, textOf(at("d.txt"))), 0);
  EXPECT_EQ(readBytes(at("c.txt")), "kept\r\n");

  // So does a file still open when the kit is released.
  EXPECT_EQ(kit::writeLine(WRITE_SLOT, u"at the end"), 2);
  kit::core::releaseAllFiles();
  EXPECT_EQ(readBytes(at("d.txt")), "at the end\r\n");
}

TEST_F(Files, AFileHeldElsewhereIsNeitherOpenedNorEmptied) {
  writeBytes(at("held.txt"), "precious");
  {
    HeldFile other(at("held.txt"));
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(kit::openForReading(READ_SLOT, textOf(at("held.txt"))), 0);
    EXPECT_EQ(kit::createForWriting(WRITE_SLOT, textOf(at("held.txt"))), 0);
  }
  // Read after the hold: on Windows the holder keeps this test out as well.
  EXPECT_EQ(readBytes(at("held.txt")), "precious");
  // The kit's own files keep each other out the same way.
  ASSERT_NE(kit::openForReading(READ_SLOT, textOf(at("held.txt"))), 0);
  EXPECT_EQ(kit::openForReading(READ_SLOT + 1, textOf(at("held.txt"))), 0);
  EXPECT_EQ(kit::createForWriting(WRITE_SLOT, textOf(at("held.txt"))), 0);
  EXPECT_EQ(kit::readAllText(READ_SLOT, kit::READ_TO_END), u"precious");
}

// What a user without special rights meets: file modes (Linux) or the
// read-only attribute (Windows).
TEST_F(Files, ModesDecideWhatOpens) {
  const fs::path place = at("user");
  fs::create_directory(place);
  openToOrdinaryUser(place);
  const fs::path readOnly = place / "read-only.txt";
  const fs::path writeOnly = place / "write-only.txt";
  writeBytes(readOnly, "keep");
  writeBytes(writeOnly, "replace");
  ASSERT_TRUE(
      setMode(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read));
  const bool hasWriteOnly =
      setMode(writeOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  if (!modesBind(place)) GTEST_SKIP() << "file modes do not bind here";

  const std::string seen = asOrdinaryUser([&] {
    std::string said;
    said +=
        "read the read-only: " + std::to_string(kit::openForReading(READ_SLOT, textOf(readOnly))) +
        "\n";
    kit::releaseFile(READ_SLOT);
    said += "create over the read-only: " +
            std::to_string(kit::createForWriting(WRITE_SLOT, textOf(readOnly))) + "\n";
    if (hasWriteOnly) {
      said += "read the write-only: " +
              std::to_string(kit::openForReading(READ_SLOT, textOf(writeOnly))) + "\n";
      said += "create over the write-only: " +
              std::to_string(kit::createForWriting(WRITE_SLOT, textOf(writeOnly))) + "\n";
      said += "write: " + std::to_string(kit::writeLine(WRITE_SLOT, u"new")) + "\n";
      said += "release: " + std::to_string(kit::releaseFile(WRITE_SLOT)) + "\n";
    }
    return said;
  });
  std::string expected =
      "read the read-only: 1\n"
      "create over the read-only: 0\n";
  if (hasWriteOnly) {
    expected +=
        "read the write-only: 0\n"
        "create over the write-only: 1\n"
        "write: 2\n"
        "release: 1\n";
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(readBytes(readOnly), "keep");
  if (hasWriteOnly) {
    fs::permissions(writeOnly, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(readBytes(writeOnly), "new\r\n");
  }
}

// Each of these would block a read or a write for ever, or swallow the
// bytes of a save: both operations refuse them at once.
TEST_F(Files, RefusesAnythingButARegularFile) {
  const SpecialFiles special(folder.path());
  ASSERT_FALSE(special.paths.empty());
  for (const auto& [what, path] : special.paths) {
    EXPECT_EQ(kit::openForReading(READ_SLOT, textOf(path)), 0) << what;
    EXPECT_EQ(kit::createForWriting(WRITE_SLOT, textOf(path)), 0) << what;
    EXPECT_EQ(kit::releaseFile(WRITE_SLOT), 0) << what << ": the number stays free";
  }
}

// A read that would wait for ever fails at once instead, and Open says so;
// whatever such a file held up to then is never taken for its whole text.
TEST_F(Files, AReadThatWouldWaitFailsAtOnce) {
  const auto said = onAFileWhoseReadsWait([](const fs::path& path) {
    if (kit::openForReading(READ_SLOT, textOf(path)) == 0) return std::string("no open");
    kit::readAllText(READ_SLOT, kit::READ_TO_END);
    return std::string(kit::releaseFile(READ_SLOT) != 0 ? "complete" : "failed");
  });
  if (!said) GTEST_SKIP() << "no file whose reads wait here (root reads /proc/kmsg)";
  EXPECT_EQ(*said, "failed");
}

// The encoder takes a long text in pieces; a pair must stay whole on every
// side of a piece's edge, and an unpaired half must stay one U+FFFD.
TEST_F(Files, WritesEveryPairWholeAcrossPieceEdges) {
  constexpr std::size_t PIECE = 65536;
  const std::vector<std::pair<const char*, Text>> tails = {
      {"a pair", u"\U0001F600"},
      {"an unpaired high surrogate, then a pair", Text{0xD800} + u"\U0001F600"},
      {"two pairs", u"\U0001F600\U0001F601"},
      {"an unpaired high surrogate", Text{0xD800}},
      {"an unpaired low surrogate, then a pair", Text{0xDC00} + u"\U0001F600"},
  };
  for (const auto& [what, tail] : tails) {
    for (std::size_t before = PIECE - 3; before <= PIECE + 1; ++before) {
      const Text text = Text(before, u'x') + tail + u"y";
      EXPECT_EQ(saveThrough(at("pairs.txt"), text), kit::core::toUtf8(text) + "\r\n")
          << what << " after " << before << " units";
    }
  }
}

// A file states its size, but only what it holds counts: a sparse file's
// holes are zero bytes, and the first of them ends the text.
TEST_F(Files, ReadsWhatASparseFileHoldsUnderAMemoryLimit) {
  writeBytes(at("sparse.txt"), "hello");
  std::error_code failed;
  fs::resize_file(at("sparse.txt"), std::uintmax_t{4} << 30, failed);
  if (failed) GTEST_SKIP() << "no sparse files here";
  const auto said = withMemoryLimit(std::size_t{1} << 30, [&] {
    if (kit::openForReading(READ_SLOT, textOf(at("sparse.txt"))) == 0)
      return std::string("no open");
    const Text text = kit::readAllText(READ_SLOT, kit::READ_TO_END);
    const bool complete = kit::releaseFile(READ_SLOT) != 0;
    return kit::core::toUtf8(text) + (complete ? "" : " (failed)");
  });
  if (!said) GTEST_SKIP() << "no memory limit here";
  EXPECT_EQ(*said, "hello");
}

// A file whose text memory cannot hold reads as nothing, and the release
// says so: it must never pass for an empty file.
TEST_F(Files, AFileTooLargeForMemoryIsReportedAtRelease) {
  writeBytes(at("large.txt"), std::string(std::size_t{96} << 20, 'a'));
  const auto said = withMemoryLimit(std::size_t{32} << 20, [&] {
    if (kit::openForReading(READ_SLOT, textOf(at("large.txt"))) == 0) return std::string("no open");
    const Text text = kit::readAllText(READ_SLOT, kit::READ_TO_END);
    const bool complete = kit::releaseFile(READ_SLOT) != 0;
    return std::to_string(text.size()) + (complete ? " complete" : " failed");
  });
  if (!said) GTEST_SKIP() << "no memory limit here";
  EXPECT_EQ(*said, "0 failed");
}

}  // namespace
}  // namespace files_test
