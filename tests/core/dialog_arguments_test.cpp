// What the file dialogs are given: the zero-separated filter list, the
// filter index counted from 1, and the default split into folder and name.
#include "kit/core/dialog_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit::core {
namespace {

using namespace std::string_literals;

// Checks how the title, default file, filter string and filter number given to a file dialog are
// reshaped by shapeDialogArguments, and the two rules for names and lengths beside it. No dialog
// is opened; the tests compare plain values. The filters come out twice, as one zero-separated
// string and as a list of pairs, and both forms are checked against the same input.
const Text ALL_FILES = u"All files (*.*)|*.*";

TEST(DialogArguments, TheOpenCommand) {
  const DialogArguments a = shapeDialogArguments(u"Choose the movie to play", u"", ALL_FILES, 0);
  EXPECT_EQ(a.title, u"Choose the movie to play");
  // The s suffix keeps the zeros inside the literal; without it the expected text would end at the
  // first one.
  EXPECT_EQ(a.filterList, u"All files (*.*)\0*.*\0\0"s);
  ASSERT_EQ(a.filters.size(), 1u);
  EXPECT_EQ(a.filters[0].description, u"All files (*.*)");
  EXPECT_EQ(a.filters[0].patterns, u"*.*");
  EXPECT_EQ(a.filterIndex, 1);
  EXPECT_EQ(a.startFolder, u"");
  EXPECT_EQ(a.proposedName, u"");
}

TEST(DialogArguments, TheSaveCommand) {
  const DialogArguments a =
      shapeDialogArguments(u"Please choose file to save", u"desktop:\\nonamed.txt", ALL_FILES, 0);
  // The folder part is passed on as written, "desktop:" included, with only the separating
  // backslash removed.
  EXPECT_EQ(a.startFolder, u"desktop:");
  EXPECT_EQ(a.proposedName, u"nonamed.txt");
  EXPECT_EQ(a.filterIndex, 1);
}

TEST(DialogArguments, FiltersAndIndex) {
  const DialogArguments a =
      shapeDialogArguments(u"t", u"", u"Text (*.txt)|*.txt;*.log|All files (*.*)|*.*", 1);
  EXPECT_EQ(a.filterList, u"Text (*.txt)\0*.txt;*.log\0All files (*.*)\0*.*\0\0"s);
  ASSERT_EQ(a.filters.size(), 2u);
  EXPECT_EQ(a.filters[0].patterns, u"*.txt;*.log");
  EXPECT_EQ(a.filters[1].description, u"All files (*.*)");
  EXPECT_EQ(a.filterIndex, 2);

  // An empty description is where the zero-separated list ends.
  const DialogArguments cut = shapeDialogArguments(u"t", u"", u"A|*.a||*.b", 0);
  // The string keeps the filter after the empty description, but the list of pairs stops before
  // it.
  EXPECT_EQ(cut.filterList, u"A\0*.a\0\0*.b\0\0"s);
  ASSERT_EQ(cut.filters.size(), 1u);

  const DialogArguments none = shapeDialogArguments(u"t", u"", u"", 0);
  EXPECT_EQ(none.filterList, u"\0\0"s);
  EXPECT_TRUE(none.filters.empty());
}

struct SplitCase {
  const char* what;
  Text defaultFile;
  Text folder;
  Text name;
};

// A backslash in first place doesn't split, so the whole of "\list.txt" counts as the name and is
// then dropped for containing a backslash. In "\\x" the last backslash is the second unit, which
// leaves "\" as the folder.
const std::vector<SplitCase> SPLIT_CASES = {
    {"a name alone", u"list.txt", u"", u"list.txt"},
    {"split at the last backslash", u"C:\\work\\list.txt", u"C:\\work", u"list.txt"},
    {"a leading backslash is no split, and the name is dropped", u"\\list.txt", u"", u""},
    {"a folder with no name", u"C:\\", u"C:", u""},
    {"no backslash, a colon in the name", u"desktop:", u"", u""},
    {"a bad name after the folder", u"work\\what?.txt", u"work", u""},
    {"a tab in the name", u"work\\a\tb", u"work", u""},
    {"a network path", u"\\\\server\\share\\x.txt", u"\\\\server\\share", u"x.txt"},
    {"two leading backslashes", u"\\\\x", u"\\", u"x"},
    {"a zero unit ends the default", Text(u"work\\a.txt\0\\b", 13), u"work", u"a.txt"},
};

TEST(DialogArguments, DefaultFileSplit) {
  for (const auto& c : SPLIT_CASES) {
    const DialogArguments a = shapeDialogArguments(u"t", c.defaultFile, ALL_FILES, 0);
    EXPECT_EQ(a.startFolder, c.folder) << c.what;
    EXPECT_EQ(a.proposedName, c.name) << c.what;
  }
}

TEST(AcceptableFileName, RefusesEmptyControlAndReservedUnits) {
  EXPECT_FALSE(isAcceptableFileName(u""));
  for (char16_t bad : u"\"*/:<>?\\|\x01\x1F\t") {
    // The loop over the literal also visits its closing zero, which is skipped here and tested on
    // its own below.
    if (bad == 0) continue;
    EXPECT_FALSE(isAcceptableFileName(Text(u"a") + bad + u"b")) << int(bad);
  }
  EXPECT_FALSE(isAcceptableFileName(u"a\0b"s));
  for (const Text& good :
       {u"nonamed.txt"s, u"a b"s, u"."s, u"\u00E9t\u00E9 (2).txt"s, u"semi;colon,comma"s, u"~$x"s})
    EXPECT_TRUE(isAcceptableFileName(good));
}

TEST(DialogBuffer, HoldsAtMost259Units) {
  EXPECT_TRUE(fitsDialogBuffer(u""));
  EXPECT_TRUE(fitsDialogBuffer(Text(259, u'a')));
  EXPECT_FALSE(fitsDialogBuffer(Text(260, u'a')));
  // Only the units before the first zero count, so this text of 270 units fits.
  EXPECT_TRUE(fitsDialogBuffer(Text(259, u'a') + u'\0' + Text(10, u'b')));
}

}  // namespace
}  // namespace kit::core
