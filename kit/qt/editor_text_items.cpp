// textItem: Qt's own search for a character, word, sentence or line, run on
// a window of whole lines around the offset instead of on a copy of the
// whole text (which it would decode on every call: 118 ms at the end of
// 64 MB, 8.8 s and 2 GB more memory at the end of 1 GB). A CR or LF always
// ends a character, a word and a sentence, so an item that lies inside such
// a window is the item the whole text has there. One that reaches an edge
// of the window which is not the text's, or is not found before one, is
// looked for again in twice as many lines, up to the whole text.
#include "kit/qt/editor_text_items.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>

#include "kit/qt/editor_widget.h"

namespace kit::qt {
namespace {

// A piece of the text for Qt's search to run on.
class TextWindow : public QAccessibleTextInterface {
 public:
  explicit TextWindow(QString text) : text_(std::move(text)) {}

  QString text(int start, int end) const override { return text_.mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(text_.size()); }

  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // HACK: Qt's own textAtOffset never returns for an offset at the text's
  // start where no item starts, or at its end where one ends: its search
  // goes on from QTextBoundaryFinder's -1, "no boundary", as if from one.
  // This is that search, stopping at the text's ends instead.
  QString itemAt(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    const int size = characterCount();
    if (size == 0 || offset < 0 || offset > size) return {};
    if (offset == size && type == QAccessible::CharBoundary) return {};
    const auto kind = type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                      : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                          : QTextBoundaryFinder::Sentence;
    const auto edges = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    QTextBoundaryFinder boundary(kind, text_);
    boundary.setPosition(offset);
    while (!(boundary.boundaryReasons() & edges) && boundary.position() > 0 &&
           boundary.toPreviousBoundary() > 0) {
    }
    *start = static_cast<int>(boundary.position());
    for (;;) {
      const qsizetype next = boundary.toNextBoundary();
      *end = next < 0 ? size : static_cast<int>(next);
      if (next < 0 || next >= size || (boundary.boundaryReasons() & edges)) break;
    }
    return text_.mid(*start, *end - *start);
  }

 private:
  QString text_;
};

QString search(const TextWindow& window, Side side, int offset, QAccessible::TextBoundaryType type,
               int* start, int* end) {
  switch (side) {
    case Side::BEFORE:
      return window.textBeforeOffset(offset, type, start, end);
    case Side::AT:
      if (type == QAccessible::CharBoundary || type == QAccessible::WordBoundary ||
          type == QAccessible::SentenceBoundary)
        return window.itemAt(offset, type, start, end);
      return window.textAtOffset(offset, type, start, end);
    case Side::AFTER:
      return window.textAfterOffset(offset, type, start, end);
  }
  return {};
}

// Whether what the search found in the window is what the whole text has:
// an item that reaches no edge of the window but the text's own, or none
// where the window holds the text's end (or, for one before, its start).
bool foundInside(Side side, int start, int end, int size, bool atTextStart, bool atTextEnd) {
  if (start < 0) return side == Side::BEFORE ? atTextStart : atTextEnd;
  return (start > 0 || atTextStart) && (end < size || atTextEnd);
}

}  // namespace

QString decodedText(const KitEditor& editor, long from, long to) {
  if (to <= from) return {};
  QByteArray bytes(static_cast<qsizetype>(to - from + 1), '\0');
  editor.SendScintilla(SCI_GETTEXTRANGE, from, to, bytes.data());
  // NOTE: QString::fromUtf8 drops a byte-order mark at the start of what it
  // decodes; here it is a character of the document like any other.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(QByteArrayView(bytes.constData(), static_cast<qsizetype>(to - from)));
}

QString textItem(const KitEditor& editor, Side side, int offset, QAccessible::TextBoundaryType type,
                 int* start, int* end) {
  *start = *end = -1;
  const long length = editor.SendScintilla(SCI_GETLENGTH);
  const int count = editor.offsetOf(length);
  // As Qt's own: -1 is the text's end, and there is nothing past it, nor
  // anything before or after the whole text.
  if (offset == -1) offset = count;
  if (offset < 0 || offset > count) return {};
  if (type == QAccessible::NoBoundary && side != Side::AT) return {};
  const long lines = editor.SendScintilla(SCI_GETLINECOUNT);
  const long line = editor.SendScintilla(SCI_LINEFROMPOSITION, editor.positionOf(offset));
  // The whole text at once when it is all that is asked for.
  long span = type == QAccessible::NoBoundary ? lines : 1;
  for (;; span *= 2) {
    const long first = std::max(0L, line - span);
    const long last = std::min(lines, line + span + 1);
    const long from = editor.SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long to = last == lines ? length
                                  : editor.SendScintilla(SCI_POSITIONFROMLINE,
                                                         static_cast<unsigned long>(last));
    const int fromOffset = editor.offsetOf(from);
    const TextWindow window(decodedText(editor, from, to));
    const int size = window.characterCount();
    const bool whole = first == 0 && last == lines;
    if (offset >= fromOffset && offset <= fromOffset + size) {
      int itemStart = -1;
      int itemEnd = -1;
      QString item = search(window, side, offset - fromOffset, type, &itemStart, &itemEnd);
      if (whole || foundInside(side, itemStart, itemEnd, size, first == 0, last == lines)) {
        // NOTE: Qt's own may give one end of an item and -1 for the other.
        *start = itemStart < 0 ? -1 : itemStart + fromOffset;
        *end = itemEnd < 0 ? -1 : itemEnd + fromOffset;
        return item;
      }
    }
    if (whole) return {};
  }
}

}  // namespace kit::qt
