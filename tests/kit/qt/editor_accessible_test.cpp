// What a screen reader reads of the editor: the document's own units, for
// any range it asks for, at offsets that are the count of UTF-16 units from
// the document's start however they are found, and the changes it is told
// of at those offsets. WithAScreenReader runs only on a display whose
// session has one (kit_qt_with_a_screen_reader), where the editor finds its
// offsets through the document's line index.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QTest>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shared/ids.h"
#include "tests/kit/editor_contract.h"
#include "tests/kit/qt/address_space_cap.h"
#include "tests/kit/qt/qt_fixture.h"

namespace kit::qt::testing {
namespace {

using editor_contract::repeated;

bool indexed(const KitEditor& editor) {
  return (editor.SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF16) != 0;
}

QAccessibleTextInterface* textOf(KitEditor& editor) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
  return accessible ? accessible->textInterface() : nullptr;
}

struct RangeCase {
  const char* what;
  Text text;
  int start;
  int end;
  Text read;
};

void expectEveryRangeRead(KitEditor& editor) {
  const RangeCase cases[] = {
      {"a byte-order mark alone at the start", u"\uFEFFhi", 0, 1, u"\uFEFF"},
      {"the whole text after a leading mark", u"\uFEFFhi", 0, 3, u"\uFEFFhi"},
      {"the text after the mark", u"\uFEFFhi", 1, 3, u"hi"},
      {"a range that starts at a mark inside", u"a\uFEFFb", 1, 3, u"\uFEFFb"},
      {"two marks in a row", u"\uFEFF\uFEFFx", 1, 3, u"\uFEFFx"},
      {"a surrogate pair", u"x\U0001F600y", 1, 4, u"\U0001F600y"},
      {"a line break kept as the editor holds it", u"a\r\nb", 0, 4, u"a\r\nb"},
      {"a range on a later line", u"\U0001F600\r\n\u00E9t\u00E9\r\nxy", 5, 8, u"t\u00E9\r"},
      {"an empty range", u"abc", 2, 2, u""},
  };
  for (const RangeCase& c : cases) {
    setControlText(ruvo::EDITOR_GADGET, c.text);
    QAccessibleTextInterface* text = textOf(editor);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), static_cast<int>(c.text.size())) << c.what;
    EXPECT_EQ(fromQString(text->text(c.start, c.end)), c.read) << c.what;
    EXPECT_EQ(fromQString(text->text(0, text->characterCount())), c.text) << c.what;
  }
}

// Where Qt's own textAtOffset never returns: at the text's start where no
// item starts, at its end where one ends.
bool qtSearchNeverEnds(const Text& text, int offset, QAccessible::TextBoundaryType type) {
  const int count = static_cast<int>(text.size());
  if (count == 0 || (type != QAccessible::WordBoundary && type != QAccessible::SentenceBoundary &&
                     type != QAccessible::CharBoundary))
    return false;
  QTextBoundaryFinder finder(type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                             : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                             toQString(text));
  const auto edge = [&] {
    return (finder.boundaryReasons() &
            (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
  };
  if (offset == 0) return !edge();
  finder.toEnd();
  return (offset == count || offset == -1) && type != QAccessible::CharBoundary && edge();
}

// The editor finds them in a few lines around the offset; Qt's own
// search, which the accessible interface would otherwise use, in a copy of
// the whole text.
void expectItemsAsQtFindsThem(KitEditor& editor) {
  const struct {
    const char* what;
    Text text;
  } cases[] = {
      {"words and sentences over lines", u"One two. Three\r\nfour five? Six.\r\n\r\nSeven"},
      {"a word's surroundings many lines long", u"a" + repeated(u"  \r\n", 12) + u" b."},
      {"a sentence that goes on after its lines", u"No end" + repeated(u"\r\n", 5) + u"here."},
      {"pairs, combining marks and CJK", u"x\U0001F600\u0301y \u4E2D\u6587\u3002 z\r\n\U0001F680"},
      {"a text that ends in a break", u"last line\r\n"},
      {"a byte-order mark at the start", u"\uFEFFmark"},
      {"an empty text", u""},
  };
  const QAccessible::TextBoundaryType types[] = {
      QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
      QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
  for (const auto& c : cases) {
    setControlText(ruvo::EDITOR_GADGET, c.text);
    QAccessibleTextInterface* text = textOf(editor);
    ASSERT_NE(text, nullptr);
    const int count = text->characterCount();
    for (int offset = -1; offset <= count + 1; ++offset) {
      for (const QAccessible::TextBoundaryType type : types) {
        int start = 0;
        int end = 0;
        int qtStart = 0;
        int qtEnd = 0;
        const auto where = [&](const char* side) {
          return std::string(c.what) + ": " + side + " offset " + std::to_string(offset) +
                 ", boundary " + std::to_string(type);
        };
        EXPECT_EQ(text->textBeforeOffset(offset, type, &start, &end),
                  text->QAccessibleTextInterface::textBeforeOffset(offset, type, &qtStart, &qtEnd))
            << where("before");
        EXPECT_EQ(std::pair(start, end), std::pair(qtStart, qtEnd)) << where("before");
        if (qtSearchNeverEnds(c.text, offset, type)) {
          // The item Qt's own looks for: from the text's start on to the
          // first item's edge, or the empty one at the end.
          const QString item = text->textAtOffset(offset, type, &start, &end);
          if (offset == 0) {
            EXPECT_EQ(start, 0) << where("at");
            EXPECT_GT(end, 0) << where("at");
            EXPECT_EQ(fromQString(item),
                      c.text.substr(0, static_cast<std::size_t>(std::max(end, 0))))
                << where("at");
          } else {
            EXPECT_EQ(item, QString()) << where("at");
            EXPECT_EQ(std::pair(start, end), std::pair(count, count)) << where("at");
          }
        } else {
          EXPECT_EQ(text->textAtOffset(offset, type, &start, &end),
                    text->QAccessibleTextInterface::textAtOffset(offset, type, &qtStart, &qtEnd))
              << where("at");
          EXPECT_EQ(std::pair(start, end), std::pair(qtStart, qtEnd)) << where("at");
        }
        EXPECT_EQ(text->textAfterOffset(offset, type, &start, &end),
                  text->QAccessibleTextInterface::textAfterOffset(offset, type, &qtStart, &qtEnd))
            << where("after");
        EXPECT_EQ(std::pair(start, end), std::pair(qtStart, qtEnd)) << where("after");
      }
    }
  }
}

using EditorAccessible = MainWindowTest;

TEST_F(EditorAccessible, EveryRangeHoldsTheDocumentsUnits) {
  expectEveryRangeRead(editor());
  // Without a screen reader the document keeps no index for the offsets.
  if (!QAccessible::isActive()) {
    EXPECT_FALSE(indexed(editor()));
  }
}

TEST_F(EditorAccessible, ItemsAroundAnOffsetAreQtsOwn) { expectItemsAsQtFindsThem(editor()); }

// A change as the screen reader is told it.
struct Change {
  bool inserted;
  int offset;
  Text text;
  bool operator==(const Change&) const = default;
};

std::vector<Change> changes;
// Where the caret was last told to be. The widget tells it when it paints,
// once for all that moved the caret since the paint before.
int toldCaret = -1;

void receive(QAccessibleEvent* event) {
  switch (event->type()) {
    case QAccessible::TextInserted: {
      const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      changes.push_back({true, inserted->changePosition(), fromQString(inserted->textInserted())});
      break;
    }
    case QAccessible::TextRemoved: {
      const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
      changes.push_back({false, removed->changePosition(), fromQString(removed->textRemoved())});
      break;
    }
    case QAccessible::TextCaretMoved:
      toldCaret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
      break;
    default:
      break;
  }
}

class WithAScreenReader : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); },
                          "accessibility to be active, as the session's screen reader asks"));
    // The events come here instead of going to the accessibility bus.
    previous_ = QAccessible::installUpdateHandler(receive);
    changes.clear();
    toldCaret = -1;
  }

  void TearDown() override {
    QAccessible::installUpdateHandler(previous_);
    MainWindowTest::TearDown();
  }

  long countFromStart(long position) const {
    return editor().SendScintilla(SCI_COUNTCODEUNITS, 0UL, position);
  }

  long positionFromStart(int offset) const {
    if (offset <= 0) return 0;
    const long position =
        editor().SendScintilla(SCI_POSITIONRELATIVECODEUNITS, 0UL, static_cast<long>(offset));
    return position > 0 ? position : editor().SendScintilla(SCI_GETLENGTH);
  }

  // Every position of the text (or every step-th) and every offset up to
  // past the end, in an order that jumps back and forth, converted against
  // the count from the document's start.
  void expectOffsetsCounted(const std::string& what, long step = 1) {
    const long length = editor().SendScintilla(SCI_GETLENGTH);
    const long places = length / step + 1;
    const int units = static_cast<int>(countFromStart(length));
    const long scramble = 7919;  // a prime: every place comes once
    for (long k = 0; k <= places; ++k) {
      const long position = std::min(length, (k * scramble) % (places + 1) * step);
      ASSERT_EQ(editor().offsetOf(position), countFromStart(position))
          << what << ": the offset of byte " << position;
    }
    for (long k = 0; k <= places; ++k) {
      const int offset =
          static_cast<int>(std::min<long>(units + 2, (k * scramble) % (places + 1) * step));
      ASSERT_EQ(editor().positionOf(offset), positionFromStart(offset))
          << what << ": the position of offset " << offset;
    }
    EXPECT_TRUE(indexed(editor())) << what << ": the offsets were counted from the start";
  }

 private:
  QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(WithAScreenReader, EveryRangeHoldsTheDocumentsUnits) { expectEveryRangeRead(editor()); }

TEST_F(WithAScreenReader, ItemsAroundAnOffsetAreQtsOwn) { expectItemsAsQtFindsThem(editor()); }

TEST_F(WithAScreenReader, OffsetsAreTheCountFromTheStart) {
  const Text mixed = u"caf\u00E9 \u043C\u0438\u0440 \u4E2D\u6587 \U0001F600 x";
  const struct {
    const char* what;
    Text text;
    long step;
  } cases[] = {
      {"an empty text", u"", 1},
      {"ASCII lines", u"one\r\ntwo\r\nthree", 1},
      {"two, three and four bytes a character", u"\u00E9t\u00E9\r\n\u4E2D\u6587\r\n" + mixed, 1},
      {"pairs at a line's start and end", u"\U0001F600x\U0001F680\r\n\U0001F680\r\n\U0001F600", 1},
      {"empty lines and a break at the end", u"\r\n\r\na\r\n\r\n", 1},
      // The widget steps over one a byte at a time.
      {"non-characters", u"\uFFFE\r\nx\uFFFFy\uFDD0\r\n\U0001FFFEz", 1},
      {"many lines", repeated(mixed + u"\r\n", 200), 1},
      {"a long line between short ones",
       u"first\r\n" + repeated(mixed, 2000) + u"\r\nlast \U0001F600", 37},
  };
  for (const auto& c : cases) {
    setControlText(ruvo::EDITOR_GADGET, c.text);
    expectOffsetsCounted(c.what, c.step);
  }
}

TEST_F(WithAScreenReader, OffsetsFollowChangesAndNewDocuments) {
  const Text line = u"\u00E9 \U0001F600 \u4E2D ascii\r\n";
  setControlText(ruvo::EDITOR_GADGET, repeated(line, 50));
  expectOffsetsCounted("the text as set");
  // Each change comes after an offset found in the last line, which the
  // next conversion there would count from if it were kept.
  const struct {
    const char* what;
    std::function<void()> change;
  } edits[] = {
      {"an insertion on the first line",
       [&] { editor().SendScintilla(SCI_INSERTTEXT, 3UL, "\xF0\x9F\x9A\x80\r\nnew\r\n"); }},
      {"a deletion on the first line", [&] { editor().SendScintilla(SCI_DELETERANGE, 2UL, 9L); }},
      {"the deletion undone", [&] { editor().SendScintilla(SCI_UNDO); }},
      // Where no character starts, no offset is kept for the change either.
      {"an insertion inside a character",
       [&] { editor().SendScintilla(SCI_INSERTTEXT, 1UL, "x"); }},
  };
  for (const auto& c : edits) {
    const long found = editor().SendScintilla(SCI_GETLENGTH) - 8;
    editor().offsetOf(found);
    c.change();
    const long moved = found + 1;
    ASSERT_EQ(editor().offsetOf(moved), countFromStart(moved)) << c.what << ": near the end";
    expectOffsetsCounted(std::string("after ") + c.what);
  }
  setControlText(ruvo::EDITOR_GADGET, repeated(u"\U0001F680\r\n" + line, 30));
  EXPECT_FALSE(indexed(editor())) << "the new document is indexed before it is asked";
  expectOffsetsCounted("in a new document");
}

// A text the widget cannot take leaves the old document in the view, and
// with it the index it has.
TEST_F(WithAScreenReader, TheOldDocumentKeepsItsIndexWhenANewTextCannotBeTaken) {
  setControlText(ruvo::EDITOR_GADGET, repeated(u"\U0001F600 old line\r\n", 200));
  expectOffsetsCounted("the old text");
  Text large(std::size_t{256} << 20, u'a');
  int taken = 1;
  {
    AddressSpaceCap cap(std::size_t{64} << 20);
    ASSERT_TRUE(cap.capped());
    taken = setControlText(ruvo::EDITOR_GADGET, std::move(large));
  }
  ASSERT_EQ(taken, 0);
  EXPECT_TRUE(indexed(editor()));
  expectOffsetsCounted("the old text, kept");
}

// No memory for the index: the offsets are counted from the document's
// start, nothing is left of a half-made index, and the widget says nothing
// failed.
TEST_F(WithAScreenReader, OffsetsWithoutMemoryForTheIndexAreCountedFromTheStart) {
  // An index of 64 MB, more than any memory given back before can hold.
  setControlText(ruvo::EDITOR_GADGET, u"\U0001F600" + repeated(u"\r\n", 1 << 24));
  const long length = editor().SendScintilla(SCI_GETLENGTH);
  long offset = 0;
  {
    AddressSpaceCap cap(std::size_t{1} << 20);
    ASSERT_TRUE(cap.capped());
    offset = editor().offsetOf(length);
  }
  EXPECT_EQ(offset, countFromStart(length));
  EXPECT_FALSE(indexed(editor()));
  EXPECT_EQ(editor().SendScintilla(SCI_GETSTATUS), SC_STATUS_OK);
  // With memory again, the next offset makes it.
  EXPECT_EQ(editor().offsetOf(length - 3), countFromStart(length - 3));
  EXPECT_TRUE(indexed(editor()));
}

// A screen reader may ask for the caret, or a selection's end, at the offset
// of a line break's LF; the widget would part the break when a key is typed
// there.
TEST_F(WithAScreenReader, TheCaretNeverPartsALineBreak) {
  setControlText(ruvo::EDITOR_GADGET, u"ab\r\ncd\r\nef");
  focusEditor();
  QAccessibleTextInterface* text = textOf(editor());
  ASSERT_NE(text, nullptr);
  text->setCursorPosition(3);
  EXPECT_EQ(text->cursorPosition(), 2);
  QTest::keyClicks(&editor(), "x");
  text->setSelection(0, 4, 8);
  EXPECT_EQ(text->selectionCount(), 1);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 7);
  QTest::keyClicks(&editor(), "y");
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), Text(u"abxy\r\nef"));
  expectOffsetsCounted("after the keys");
}

TEST_F(WithAScreenReader, ChangesAreToldAtTheirOffsets) {
  // Offsets: the pair 0-1, e acute 2, CR LF 3-4, a 5, b 6, the pair 7-8,
  // c 9, the end 10.
  setControlText(ruvo::EDITOR_GADGET, u"\U0001F600\u00E9\r\nab\U0001F680c");
  focusEditor();
  using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
  // Keys reach the widget at once, and it tells its changes as they come;
  // where the caret went it tells when it paints, for moves of its own.
  constexpr int NOT_MOVED = -1;
  const struct {
    const char* what;
    Keys keys;
    const char* typed;
    std::vector<Change> told;
    int caret;
  } steps[] = {
      {"to the end", {{Qt::Key_End, Qt::ControlModifier}}, "", {}, 10},
      {"a letter typed at the end", {}, "x", {{true, 10, u"x"}}, NOT_MOVED},
      {"back over x and c", {{Qt::Key_Left, {}}, {Qt::Key_Left, {}}}, "", {}, 9},
      {"a pair deleted", {{Qt::Key_Backspace, {}}}, "", {{false, 7, u"\U0001F680"}}, 7},
      {"to the start", {{Qt::Key_Home, Qt::ControlModifier}}, "", {}, 0},
      {"a letter typed on the first line", {}, "\u00E9", {{true, 0, u"\u00E9"}}, NOT_MOVED},
      {"a break typed after it", {{Qt::Key_Return, {}}}, "", {{true, 1, u"\r\n"}}, NOT_MOVED},
      {"to the end again", {{Qt::Key_End, Qt::ControlModifier}}, "", {}, 12},
      {"the last letter deleted", {{Qt::Key_Backspace, {}}}, "", {{false, 11, u"x"}}, 11},
      {"back after the first letter",
       {{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Right, {}}},
       "",
       {},
       1},
      {"the break deleted again", {{Qt::Key_Delete, {}}}, "", {{false, 1, u"\r\n"}}, NOT_MOVED},
  };
  for (const auto& step : steps) {
    changes.clear();
    for (const auto& [key, modifiers] : step.keys) QTest::keyClick(&editor(), key, modifiers);
    if (*step.typed) {
      QTest::sendKeyEvent(QTest::Click, &editor(), Qt::Key_unknown, QString::fromUtf8(step.typed),
                          Qt::NoModifier);
    }
    EXPECT_EQ(changes, step.told) << step.what;
    if (step.caret != NOT_MOVED) {
      EXPECT_TRUE(waitUntil([&] { return toldCaret == step.caret; },
                            std::string("the caret to be told where it went: ") + step.what));
    }
  }
  EXPECT_EQ(controlText(ruvo::EDITOR_GADGET), Text(u"\u00E9\U0001F600\u00E9\r\nabc"));
}

TEST_F(WithAScreenReader, TheIndexGoesWhenAccessibilityEnds) {
  setControlText(ruvo::EDITOR_GADGET, repeated(u"\U0001F600 line\r\n", 20));
  const long length = editor().SendScintilla(SCI_GETLENGTH);
  EXPECT_EQ(editor().offsetOf(length), countFromStart(length));
  ASSERT_TRUE(indexed(editor()));
  // As the platform tells its observers when the last screen reader goes.
  QAccessible::setActive(false);
  EXPECT_FALSE(indexed(editor()));
  QAccessible::setActive(true);
  EXPECT_EQ(editor().offsetOf(length), countFromStart(length));
  EXPECT_TRUE(indexed(editor()));
}

}  // namespace
}  // namespace kit::qt::testing
