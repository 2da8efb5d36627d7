// What a screen reader reads of the editor: the document's own units, for
// any range it asks for.
#include <QAccessible>
#include <QAccessibleTextInterface>

#include "shared/ids.h"
#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using EditorAccessible = MainWindowTest;

struct RangeCase {
  const char* what;
  Text text;
  int start;
  int end;
  Text read;
};

TEST_F(EditorAccessible, EveryRangeHoldsTheDocumentsUnits) {
  const RangeCase cases[] = {
      {"a byte-order mark alone at the start", u"\uFEFFhi", 0, 1, u"\uFEFF"},
      {"the whole text after a leading mark", u"\uFEFFhi", 0, 3, u"\uFEFFhi"},
      {"the text after the mark", u"\uFEFFhi", 1, 3, u"hi"},
      {"a range that starts at a mark inside", u"a\uFEFFb", 1, 3, u"\uFEFFb"},
      {"two marks in a row", u"\uFEFF\uFEFFx", 1, 3, u"\uFEFFx"},
      {"a surrogate pair", u"x\U0001F600y", 1, 4, u"\U0001F600y"},
      {"a line break kept as the editor holds it", u"a\r\nb", 0, 4, u"a\r\nb"},
      {"an empty range", u"abc", 2, 2, u""},
  };
  for (const RangeCase& c : cases) {
    setControlText(ruvo::EDITOR_GADGET, c.text);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), static_cast<int>(c.text.size())) << c.what;
    EXPECT_EQ(fromQString(text->text(c.start, c.end)), c.read) << c.what;
    EXPECT_EQ(fromQString(text->text(0, text->characterCount())), c.text) << c.what;
  }
}

}  // namespace
}  // namespace kit::qt::testing
