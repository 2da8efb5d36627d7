// KitEditor's input: the system text field's keys, the wheel, the focus,
// input methods, and the caret that stops blinking when the user does.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "kit/qt/editor_widget.h"

namespace kit::qt {
namespace {

constexpr int KEY_SHIFT_MOD = SCMOD_SHIFT << 16;
constexpr int KEY_CTRL_MOD = SCMOD_CTRL << 16;
constexpr int KEY_ALT_MOD = SCMOD_ALT << 16;

// The keys of the system's text field and what they do. Everything else the
// widget binds by default (duplicate or cut line, transpose, case change,
// zoom, rectangular selection) is left out.
struct KeyBinding {
  int key;
  int command;
};

constexpr KeyBinding TEXT_FIELD_KEYS[] = {
    {SCK_DOWN, SCI_LINEDOWN},
    {SCK_DOWN | KEY_SHIFT_MOD, SCI_LINEDOWNEXTEND},
    {SCK_UP, SCI_LINEUP},
    {SCK_UP | KEY_SHIFT_MOD, SCI_LINEUPEXTEND},
    {SCK_LEFT, SCI_CHARLEFT},
    {SCK_LEFT | KEY_SHIFT_MOD, SCI_CHARLEFTEXTEND},
    {SCK_LEFT | KEY_CTRL_MOD, SCI_WORDLEFT},
    {SCK_LEFT | KEY_CTRL_MOD | KEY_SHIFT_MOD, SCI_WORDLEFTEXTEND},
    {SCK_RIGHT, SCI_CHARRIGHT},
    {SCK_RIGHT | KEY_SHIFT_MOD, SCI_CHARRIGHTEXTEND},
    {SCK_RIGHT | KEY_CTRL_MOD, SCI_WORDRIGHT},
    {SCK_RIGHT | KEY_CTRL_MOD | KEY_SHIFT_MOD, SCI_WORDRIGHTEXTEND},
    {SCK_HOME, SCI_HOME},
    {SCK_HOME | KEY_SHIFT_MOD, SCI_HOMEEXTEND},
    {SCK_HOME | KEY_CTRL_MOD, SCI_DOCUMENTSTART},
    {SCK_HOME | KEY_CTRL_MOD | KEY_SHIFT_MOD, SCI_DOCUMENTSTARTEXTEND},
    {SCK_END, SCI_LINEEND},
    {SCK_END | KEY_SHIFT_MOD, SCI_LINEENDEXTEND},
    {SCK_END | KEY_CTRL_MOD, SCI_DOCUMENTEND},
    {SCK_END | KEY_CTRL_MOD | KEY_SHIFT_MOD, SCI_DOCUMENTENDEXTEND},
    {SCK_PRIOR, SCI_PAGEUP},
    {SCK_PRIOR | KEY_SHIFT_MOD, SCI_PAGEUPEXTEND},
    {SCK_NEXT, SCI_PAGEDOWN},
    {SCK_NEXT | KEY_SHIFT_MOD, SCI_PAGEDOWNEXTEND},
    {SCK_DELETE, SCI_CLEAR},
    {SCK_DELETE | KEY_SHIFT_MOD, SCI_CUT},
    {SCK_DELETE | KEY_CTRL_MOD, SCI_DELWORDRIGHT},
    {SCK_INSERT, SCI_EDITTOGGLEOVERTYPE},
    {SCK_INSERT | KEY_SHIFT_MOD, SCI_PASTE},
    {SCK_INSERT | KEY_CTRL_MOD, SCI_COPY},
    {SCK_BACK, SCI_DELETEBACK},
    {SCK_BACK | KEY_SHIFT_MOD, SCI_DELETEBACK},
    {SCK_BACK | KEY_CTRL_MOD, SCI_DELWORDLEFT},
    {SCK_BACK | KEY_ALT_MOD, SCI_UNDO},
    {SCK_RETURN, SCI_NEWLINE},
    {SCK_RETURN | KEY_SHIFT_MOD, SCI_NEWLINE},
    {SCK_ESCAPE, SCI_CANCEL},
    {'Z' | KEY_CTRL_MOD, SCI_UNDO},
    {'Y' | KEY_CTRL_MOD, SCI_REDO},
    {'X' | KEY_CTRL_MOD, SCI_CUT},
    {'C' | KEY_CTRL_MOD, SCI_COPY},
    {'V' | KEY_CTRL_MOD, SCI_PASTE},
    {'A' | KEY_CTRL_MOD, SCI_SELECTALL},
};

// The caret stops blinking after this long without input, as the desktop's
// text fields do.
constexpr int CARET_BLINK_MILLISECONDS = 10000;

// Input methods read the text around the caret; the widget would hand them
// the caret's whole line, which can be megabytes long.
constexpr int SURROUNDING_CHARACTERS = 256;

}  // namespace

void KitEditor::setUpCaretBlinking() {
  caretTimeout_.setSingleShot(true);
  caretTimeout_.setInterval(CARET_BLINK_MILLISECONDS);
  connect(&caretTimeout_, &QTimer::timeout, this, [this] { applyCaretPeriod(); });
}

void KitEditor::bindTextFieldKeys() {
  SendScintilla(SCI_CLEARALLCMDKEYS);
  for (const KeyBinding& binding : TEXT_FIELD_KEYS)
    SendScintilla(SCI_ASSIGNCMDKEY, static_cast<unsigned long>(binding.key),
                  static_cast<long>(binding.command));
}

void KitEditor::wheelEvent(QWheelEvent* event) {
  // The wheel scrolls, with Ctrl as well: the widget would zoom.
  QAbstractScrollArea::wheelEvent(event);
}

void KitEditor::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers held =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_Tab && held == Qt::NoModifier) {
    // The system's field puts one tab in place of the selection, whatever it
    // spans; the widget would indent the selected lines.
    if (isEditable()) SendScintilla(SCI_REPLACESEL, "\t");
    event->accept();
    return;
  }
  if (held & (Qt::ControlModifier | Qt::AltModifier)) {
    // An unbound Ctrl or Alt combination types nothing.
    QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                   event->isAutoRepeat(), event->count());
    ScintillaEditBase::keyPressEvent(&bare);
    event->setAccepted(bare.isAccepted());
    return;
  }
  ScintillaEditBase::keyPressEvent(event);
}

void KitEditor::wakeCaret() {
  caretTimeout_.start();
  applyCaretPeriod();
}

void KitEditor::applyCaretPeriod() {
  // A period of 0 leaves the caret lit; setting a new period repaints its line.
  const int period = caretTimeout_.isActive() ? QApplication::cursorFlashTime() / 2 : 0;
  if (period == caretPeriod_) return;
  caretPeriod_ = period;
  SendScintilla(SCI_SETCARETPERIOD, period);
}

bool KitEditor::event(QEvent* event) {
  // NOTE: the widget handles key presses before QWidget::event, which drops
  // them while the widget is disabled.
  if (event->type() == QEvent::KeyPress && !isEnabled()) return QAbstractScrollArea::event(event);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
      wakeCaret();
      break;
    case QEvent::FocusOut:
      caretTimeout_.stop();
      break;
    default:
      break;
  }
  return ScintillaEditBase::event(event);
}

void KitEditor::focusInEvent(QFocusEvent* event) {
  ScintillaEditBase::focusInEvent(event);
  reportChange();
}

void KitEditor::focusOutEvent(QFocusEvent* event) {
  ScintillaEditBase::focusOutEvent(event);
  reportChange();
}

QVariant KitEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
    case Qt::ImCurrentSelection:
      break;
    default: {
      const QVariant answer = ScintillaEditBase::inputMethodQuery(query);
      return answer.isValid() ? answer : QAbstractScrollArea::inputMethodQuery(query);
    }
  }
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const long anchor = SendScintilla(SCI_GETANCHOR);
  const long line = SendScintilla(SCI_LINEFROMPOSITION, caret);
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
  const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
  // Positions out of the document come back as 0.
  long start = SendScintilla(SCI_POSITIONRELATIVE, caret, -SURROUNDING_CHARACTERS);
  if (start == 0 || start < lineStart) start = lineStart;
  long end = SendScintilla(SCI_POSITIONRELATIVE, caret, SURROUNDING_CHARACTERS);
  if (end == 0 || end > lineEnd) end = lineEnd;
  auto range = [this](long from, long to) {
    if (to <= from) return QString();
    QByteArray bytes(static_cast<qsizetype>(to - from + 1), '\0');
    SendScintilla(SCI_GETTEXTRANGE, from, to, bytes.data());
    return QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(to - from));
  };
  const QString before = range(start, caret);
  switch (query) {
    case Qt::ImSurroundingText:
      return before + range(caret, end);
    case Qt::ImCursorPosition:
      return static_cast<int>(before.size());
    case Qt::ImAnchorPosition:
      return static_cast<int>(range(start, std::clamp(anchor, start, end)).size());
    case Qt::ImTextBeforeCursor:
      return before;
    case Qt::ImTextAfterCursor:
      return range(caret, end);
    default:
      return range(std::min(caret, anchor), std::max(caret, anchor));
  }
}

}  // namespace kit::qt
