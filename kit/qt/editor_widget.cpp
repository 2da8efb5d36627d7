#include "kit/qt/editor_widget.h"
#include "kit/core/events.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <new>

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

long colourValue(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// The caret stops blinking after this long without input, as the desktop's
// text fields do.
constexpr int CARET_BLINK_MILLISECONDS = 10000;

// Input methods read the text around the caret; the widget would hand them
// the caret's whole line, which can be megabytes long.
constexpr int SURROUNDING_CHARACTERS = 256;

}  // namespace

KitEditor::KitEditor(int control, int window, QWidget* parent)
    : ScintillaEditBase(parent), control_(control), window_(window) {
  configure();
  setAccessibleName(QStringLiteral("Text"));
  caretTimeout_.setSingleShot(true);
  caretTimeout_.setInterval(CARET_BLINK_MILLISECONDS);
  connect(&caretTimeout_, &QTimer::timeout, this, [this] { applyCaretPeriod(); });
  connect(this, &ScintillaEditBase::notify, this,
          [this](Scintilla::NotificationData* notice) { onNotify(*notice); });
}

KitEditor::~KitEditor() = default;

long KitEditor::SendScintilla(unsigned int message, unsigned long wParam, long lParam) const {
  return send(message, wParam, lParam);
}

long KitEditor::SendScintilla(unsigned int message, int wParam) const {
  return send(message, static_cast<uptr_t>(wParam));
}

long KitEditor::SendScintilla(unsigned int message, long wParam) const {
  return send(message, static_cast<uptr_t>(wParam));
}

long KitEditor::SendScintilla(unsigned int message, unsigned long wParam,
                              const void* lParam) const {
  return send(message, wParam, reinterpret_cast<sptr_t>(lParam));
}

long KitEditor::SendScintilla(unsigned int message, const char* lParam) const {
  return SendScintilla(message, 0UL, static_cast<const void*>(lParam));
}

long KitEditor::SendScintilla(unsigned int message, unsigned long wParam,
                              const QColor& colour) const {
  return send(message, wParam, colourValue(colour));
}

long KitEditor::SendScintilla(unsigned int message, const QColor& colour) const {
  return send(message, colourValue(colour));
}

long KitEditor::SendScintilla(unsigned int message, long from, long to, char* text) const {
  Sci_TextRange range{{from, to}, text};
  return SendScintilla(message, 0UL, static_cast<const void*>(&range));
}

void* KitEditor::SendScintillaPtrResult(unsigned int message) const {
  return reinterpret_cast<void*>(send(message));
}

void KitEditor::onNotify(const Scintilla::NotificationData& notice) {
  switch (static_cast<int>(notice.nmhdr.code)) {
    case SCN_MODIFIED:
      onModified(notice.position, static_cast<int>(notice.modificationType), notice.text,
                 notice.length);
      break;
    case SCN_UPDATEUI: {
      const int updated = static_cast<int>(notice.updated);
      if ((updated & SC_UPDATE_SELECTION) && QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, offsetOf(SendScintilla(SCI_GETCURRENTPOS)));
        QAccessible::updateAccessibility(&moved);
      }
      break;
    }
    default:
      break;
  }
}

void KitEditor::showNewDocument() {
  // A document without style bytes: no lexer ever colours this text, and a
  // style byte per character would double the memory of a large file.
  const long document = SendScintilla(SCI_CREATEDOCUMENT, 0L, SC_DOCUMENTOPTION_STYLES_NONE);
  if (!document) throw std::bad_alloc();
  SendScintilla(SCI_SETDOCPOINTER, 0UL, reinterpret_cast<void*>(document));
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, reinterpret_cast<void*>(document));
  // What a document keeps of its own rather than the view.
  SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
  SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
  SendScintilla(SCI_SETTABWIDTH, 8);
}

void KitEditor::configure() {
  try {
    showNewDocument();
  } catch (const std::bad_alloc&) {
    // The widget's own first document stays; only its style bytes cost.
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
    SendScintilla(SCI_SETTABWIDTH, 8);
  }
  SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
  SendScintilla(SCI_SETWRAPMODE, SC_WRAP_NONE);
  for (int margin = 0; margin < 5; ++margin) SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
  SendScintilla(SCI_USEPOPUP, SC_POPUP_NEVER);
  SendScintilla(SCI_SETMULTIPLESELECTION, 0);
  SendScintilla(SCI_SETHSCROLLBAR, 1);
  SendScintilla(SCI_SETVSCROLLBAR, 1);
  // The horizontal range follows the widest line shown, as the system's
  // field does, instead of a fixed 2000 pixels.
  SendScintilla(SCI_SETSCROLLWIDTH, 1);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
  // Qt paints into its own back buffer already.
  SendScintilla(SCI_SETBUFFEREDDRAW, 0);
  SendScintilla(SCI_SETIDLESTYLING, SC_IDLESTYLING_NONE);
  SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
  // Only the "before" notices, which are all the accessibility events need.
  SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
  bindTextFieldKeys();
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  // The widget paints every pixel of what it repaints: Qt need not paint the
  // frame and the window's background under it first, on each key.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  applyFont(QApplication::font());
}

void KitEditor::bindTextFieldKeys() {
  SendScintilla(SCI_CLEARALLCMDKEYS);
  for (const KeyBinding& binding : TEXT_FIELD_KEYS)
    SendScintilla(SCI_ASSIGNCMDKEY, static_cast<unsigned long>(binding.key),
                  static_cast<long>(binding.command));
}

bool KitEditor::isEditable() const { return SendScintilla(SCI_GETREADONLY) == 0; }

void KitEditor::applyFont(const QFont& font) {
  font_ = font;
  const QByteArray family = font.family().toUtf8();
  const int dpi = std::max(1, state().logicalDpiY);
  // The widget takes sizes in hundredths of a point; the pixel height is what
  // the font was made with.
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
  const long hundredths = std::lround(pixels * 72.0 * 100.0 / dpi);
  SendScintilla(SCI_STYLESETFONT, static_cast<uintptr_t>(STYLE_DEFAULT), family.constData());
  SendScintilla(SCI_STYLESETSIZEFRACTIONAL, static_cast<unsigned long>(STYLE_DEFAULT), hundredths);
  // Qt's weights are the same 100-900 scale (400 normal).
  SendScintilla(SCI_STYLESETWEIGHT, static_cast<unsigned long>(STYLE_DEFAULT),
                static_cast<long>(font.weight()));
  SendScintilla(SCI_STYLESETITALIC, static_cast<unsigned long>(STYLE_DEFAULT),
                static_cast<long>(font.italic()));
  applyColours();
}

void KitEditor::applyColours() {
  // The automatic colours: the desktop palette's text on its base.
  const QPalette colours = palette();
  SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, colours.color(QPalette::Text));
  SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, colours.color(QPalette::Base));
  SendScintilla(SCI_STYLECLEARALL);
  SendScintilla(SCI_SETCARETFORE, colours.color(QPalette::Text));
  SendScintilla(SCI_SETSELFORE, 1UL, colourValue(colours.color(QPalette::HighlightedText)));
  SendScintilla(SCI_SETSELBACK, 1UL, colourValue(colours.color(QPalette::Highlight)));
}

void KitEditor::changeEvent(QEvent* event) {
  ScintillaEditBase::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyColours();
}

void KitEditor::wheelEvent(QWheelEvent* event) {
  // The wheel scrolls, with Ctrl as well: the widget would zoom.
  QAbstractScrollArea::wheelEvent(event);
}

void KitEditor::reportChange() {
  if (!settingText_) core::postEvent({EVENT_GADGET, control_, window_, 0});
}

void KitEditor::onModified(long position, int type, const char* text, long length) {
  if (settingText_) return;
  reportChange();
  if (!QAccessible::isActive()) return;
  // The text before the change's position is still as it was.
  const int offset = offsetOf(position);
  if (type & SC_MOD_BEFOREINSERT) {
    QAccessibleTextInsertEvent inserted(this, offset, QString::fromUtf8(text, length));
    QAccessible::updateAccessibility(&inserted);
  } else if (type & SC_MOD_BEFOREDELETE) {
    QByteArray removed(length + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, position, position + length, removed.data());
    QAccessibleTextRemoveEvent deleted(this, offset,
                                       QString::fromUtf8(removed.constData(), length));
    QAccessible::updateAccessibility(&deleted);
  }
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
