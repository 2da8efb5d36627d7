// The editor's own accessibility interface, as Scintilla's widget has none.
// Its offsets are UTF-16 units from the document's start, which the editor
// finds for its byte positions only when a screen reader asks
// (editor_offsets.cpp).
#include <QAccessibleWidget>

#include "kit/qt/editor_text_items.h"
#include "kit/qt/editor_widget.h"

namespace kit::qt {
namespace {

// Answers a screen reader by translating between its UTF-16 offsets and Scintilla's byte
// positions: offsets coming in pass through positionOf, positions going out through offsetOf, and
// the widget is asked by message in between. It keeps no copy of text, caret or selection, so each
// answer reflects the document at the time of the call. Offsets that set the caret or a selection
// also pass through placeable. Qt gets these objects from the factory below, which has to be
// installed first.
class EditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit EditorAccessible(KitEditor* editor)
      : QAccessibleWidget(editor, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the text interface is the second base and lies at another address than the
    // object's start, which a void pointer could not correct later.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State flags = QAccessibleWidget::state();
    flags.editable = editor()->isEditable();
    flags.multiLine = true;
    flags.selectableText = true;
    return flags;
  }

  // Start and end come in document order, so which end holds the caret is not told. An index other
  // than 0, or an empty selection, gives 0 and 0.
  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    const long start = editor()->SendScintilla(SCI_GETSELECTIONSTART);
    const long end = editor()->SendScintilla(SCI_GETSELECTIONEND);
    if (index != 0 || start == end) return;
    *startOffset = editor()->offsetOf(start);
    *endOffset = editor()->offsetOf(end);
  }

  int selectionCount() const override {
    return editor()->SendScintilla(SCI_GETSELECTIONEMPTY) ? 0 : 1;
  }

  // The new range takes the place of the current selection, as index 0 is the one index served
  // here.
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }

  void removeSelection(int index) override {
    if (index == 0)
      editor()->SendScintilla(SCI_SETEMPTYSELECTION, editor()->SendScintilla(SCI_GETCURRENTPOS));
  }

  void setSelection(int index, int startOffset, int endOffset) override {
    if (index != 0) return;
    // The anchor goes to startOffset and the caret to endOffset, so a start greater than the end
    // selects backwards.
    editor()->SendScintilla(SCI_SETSEL, placeable(editor()->positionOf(startOffset)),
                            placeable(editor()->positionOf(endOffset)));
  }

  int cursorPosition() const override {
    return editor()->offsetOf(editor()->SendScintilla(SCI_GETCURRENTPOS));
  }

  void setCursorPosition(int position) override {
    editor()->SendScintilla(SCI_GOTOPOS, placeable(editor()->positionOf(position)));
  }

  QString text(QAccessible::Text kind) const override { return QAccessibleWidget::text(kind); }

  QString text(int startOffset, int endOffset) const override {
    // Reading leaves the caret alone, so these positions need no placeable.
    return decodedText(*editor(), editor()->positionOf(startOffset),
                       editor()->positionOf(endOffset));
  }

  // Qt's own would look for the item in a copy of the whole text, on every
  // call (editor_text_items.cpp).
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    return textItem(*editor(), Side::BEFORE, offset, type, startOffset, endOffset);
  }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    return textItem(*editor(), Side::AT, offset, type, startOffset, endOffset);
  }

  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    return textItem(*editor(), Side::AFTER, offset, type, startOffset, endOffset);
  }

  int characterCount() const override {
    // UTF-16 units, not bytes: a character of four UTF-8 bytes counts as 2.
    return editor()->offsetOf(editor()->SendScintilla(SCI_GETLENGTH));
  }

  QRect characterRect(int offset) const override {
    const long position = editor()->positionOf(offset);
    const long next = editor()->SendScintilla(SCI_POSITIONAFTER, position);
    const int x = static_cast<int>(editor()->SendScintilla(SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = static_cast<int>(editor()->SendScintilla(SCI_POINTYFROMPOSITION, 0UL, position));
    const int right = static_cast<int>(editor()->SendScintilla(SCI_POINTXFROMPOSITION, 0UL, next));
    const int height = static_cast<int>(editor()->SendScintilla(SCI_TEXTHEIGHT, 0L));
    // The width runs to the next position's x. After a line's last character that position is on
    // the next line: with x 120 and right 4 the difference is -116, and the width becomes 1.
    QRect rect(x, y, std::max(1, right - x), height);
    rect.moveTo(editor()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
  }

  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    const long position = editor()->SendScintilla(SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    // Scintilla gives -1 for a point that is not close to a character, and that is passed on
    // instead of being converted.
    return position < 0 ? -1 : editor()->offsetOf(position);
  }

  void scrollToSubstring(int startIndex, int endIndex) override {
    // Scintilla takes the less important end first: when the range does not fit the view, its
    // start is what stays visible.
    editor()->SendScintilla(SCI_SCROLLRANGE, editor()->positionOf(endIndex),
                            editor()->positionOf(startIndex));
  }

  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return QString();
  }

 private:
  KitEditor* editor() const { return static_cast<KitEditor*>(widget()); }

  // The line break's CR for a position between it and its LF, where the
  // widget itself never puts the caret or a selection's end: what is typed
  // there would part them, and the document's line index then counts the
  // line wrong.
  long placeable(long position) const {
    // In "a\r\nb" position 2 lies between CR and LF and becomes 1. Position 0 has no character
    // before it to look at.
    const bool insideBreak = position > 0 &&
                             editor()->SendScintilla(SCI_GETCHARAT, position - 1) == '\r' &&
                             editor()->SendScintilla(SCI_GETCHARAT, position) == '\n';
    return insideBreak ? position - 1 : position;
  }
};

QAccessibleInterface* editorAccessibleFactory(const QString&, QObject* object) {
  // Qt offers its factories other objects too; null leaves those to the next one.
  if (auto* editor = dynamic_cast<KitEditor*>(object)) return new EditorAccessible(editor);
  return nullptr;
}

bool factoryInstalled = false;

}  // namespace

void prepareEditorResources() {
  // Each makeEditor call comes through here; only the first installs the factory.
  if (factoryInstalled) return;
  QAccessible::installFactory(editorAccessibleFactory);
  factoryInstalled = true;
}

void releaseEditorResources() {
  if (!factoryInstalled) return;
  QAccessible::removeFactory(editorAccessibleFactory);
  // Cleared so that a later prepareEditorResources installs the factory again.
  factoryInstalled = false;
}

}  // namespace kit::qt
