// KitEditor, the widget: set up as the system's text field, drawn in the
// desktop's font and colours, reporting its changes. What keys, the wheel,
// focus and input methods do is in editor_input.cpp.
#include "kit/qt/editor_widget.h"
#include "kit/core/events.h"

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <new>

namespace kit::qt {
namespace {

long colourValue(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

}  // namespace

KitEditor::KitEditor(int control, int window, QWidget* parent)
    : ScintillaEditBase(parent), control_(control), window_(window) {
  QAccessible::installActivationObserver(this);
  configure();
  setAccessibleName(QStringLiteral("Text"));
  setUpCaretBlinking();
  connect(this, &ScintillaEditBase::notify, this,
          [this](Scintilla::NotificationData* notice) { onNotify(*notice); });
}

KitEditor::~KitEditor() { QAccessible::removeActivationObserver(this); }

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
  known_ = {};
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

void KitEditor::reportChange() {
  if (!settingText_) core::postEvent({EVENT_GADGET, control_, window_, 0});
}

void KitEditor::onModified(long position, int type, const char* text, long length) {
  if (!settingText_) {
    reportChange();
    if (QAccessible::isActive()) reportAccessibleChange(position, type, text, length);
  }
  // An offset found just above for the change's own position stays true.
  forgetOffsetsAfter(position);
}

void KitEditor::reportAccessibleChange(long position, int type, const char* text, long length) {
  // The change is still to come: the text, and the line index, are as they
  // were.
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

}  // namespace kit::qt
