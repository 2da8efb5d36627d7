// The editor control: a plain-text editor on the Scintilla widget, set up so
// that it behaves like the system's multi-line text field.
#pragma once

#include <ScintillaEditBase.h>

#include <QAccessible>
#include <QColor>
#include <QTimer>

#include <optional>
#include <string_view>

#include "kit/qt/qt_kit.h"

namespace kit::qt {

class KitEditor : public ScintillaEditBase, private QAccessible::ActivationObserver {
 public:
  KitEditor(int control, int window, QWidget* parent);
  ~KitEditor() override;

  // Messages to the widget; colours go as Scintilla's 0xBBGGRR.
  long SendScintilla(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
  // A literal 0 would be a null string as well.
  long SendScintilla(unsigned int message, int wParam) const;
  long SendScintilla(unsigned int message, long wParam) const;
  long SendScintilla(unsigned int message, unsigned long wParam, const void* lParam) const;
  long SendScintilla(unsigned int message, const char* lParam) const;
  long SendScintilla(unsigned int message, unsigned long wParam, const QColor& colour) const;
  long SendScintilla(unsigned int message, const QColor& colour) const;
  // SCI_GETTEXTRANGE: the bytes from `from` to `to`, and a zero, into `text`.
  long SendScintilla(unsigned int message, long from, long to, char* text) const;
  void* SendScintillaPtrResult(unsigned int message) const;

  int control() const { return control_; }
  bool isEditable() const;
  void applyFont(const QFont& font);

  // The whole text in the widget's own form: UTF-8, CR LF between lines.
  // replaceText is false, and the old text, caret and view stay, when the
  // widget could not take the new text; wholeText is no text when memory
  // for the copy runs out.
  bool replaceText(Text text);
  std::optional<Text> wholeText() const;

  // Accessibility helpers: UTF-16 offsets from the document's start. Each
  // counts within one line (editor_offsets.cpp).
  int offsetOf(long position) const;
  long positionOf(int offset) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  bool event(QEvent* event) override;

 private:
  void configure();
  // Puts a new, empty document with the editor's settings in the view, which
  // then holds its only reference. Throws std::bad_alloc when none is made.
  void showNewDocument();
  // Fills the view's document, which must be empty, with the text.
  void fillDocument(Text text);
  void bindTextFieldKeys();
  void applyColours();
  void reportChange();
  void onNotify(const Scintilla::NotificationData& notice);
  void onModified(long position, int type, const char* text, long length);
  void reportAccessibleChange(long position, int type, const char* text, long length);
  void setUpCaretBlinking();
  void wakeCaret();
  void applyCaretPeriod();
  // The document's UTF-16 line index: made on first use while accessibility
  // is active, given back when it ends. False when there is none.
  bool characterIndexReady() const;
  void accessibilityActiveChanged(bool active) override;
  // The last conversion, for the next one near it to count from: the
  // screen reader asks about the caret's surroundings, which in a long line
  // lie far from both of its ends. Valid while the text before its
  // position stays as it is.
  struct KnownOffset {
    long position = -1;
    int offset = 0;
  };
  void rememberOffset(long position, int offset) const;
  // Before a change at `position`: what lies after it moves.
  void forgetOffsetsAfter(long position) const {
    if (position < known_.position) known_ = {};
  }

  int control_;
  int window_;
  bool settingText_ = false;
  QFont font_;
  QTimer caretTimeout_;
  int caretPeriod_ = -1;
  mutable KnownOffset known_;
};

// Installs the editor's own accessibility interface (once, before the first
// editor is made) and removes it at release.
void prepareEditorResources();
void releaseEditorResources();

}  // namespace kit::qt
