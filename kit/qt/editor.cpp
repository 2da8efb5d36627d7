// makeEditor, setControlFont, setControlText, controlText: the widget's
// documents, filled with the text in its own form (kit/core/widget_utf8.h).
#include <QApplication>
#include <new>
#include <optional>
#include <stdexcept>

#include "kit/core/widget_utf8.h"
#include "kit/qt/editor_widget.h"

namespace kit::qt {
namespace {

// Room for typing past the text's own bytes: without it the first key typed
// grows the widget's buffer, copying the whole text (70 ms at 64 MB).
constexpr std::size_t TYPING_ROOM_BYTES = 1 << 20;

// Where the user was in a text: put back when a new one could not be shown.
struct ViewPlace {
  long anchor;
  long caret;
  long firstLine;
  long xOffset;
  long scrollWidth;
};

}  // namespace

bool KitEditor::replaceText(Text text) {
  // The new text goes into a document of its own, which the view shows at
  // once but keeps only when all of the text got in: when memory runs out on
  // the way, inside the widget too, the old document comes back whole, with
  // its undo steps, caret and view.
  const ViewPlace place{SendScintilla(SCI_GETANCHOR), SendScintilla(SCI_GETCURRENTPOS),
                        SendScintilla(SCI_GETFIRSTVISIBLELINE), SendScintilla(SCI_GETXOFFSET),
                        SendScintilla(SCI_GETSCROLLWIDTH)};
  auto* const old = reinterpret_cast<void*>(SendScintilla(SCI_GETDOCPOINTER));
  SendScintilla(SCI_ADDREFDOCUMENT, 0UL, old);
  settingText_ = true;
  bool taken = false;
  try {
    SendScintilla(SCI_SETSTATUS, SC_STATUS_OK);
    showNewDocument();
    fillDocument(std::move(text));
    // NOTE: the widget may also catch a failed allocation itself and only
    // record it in its status.
    taken = SendScintilla(SCI_GETSTATUS) == SC_STATUS_OK;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if (!taken) {
    // The new document goes with the view's reference to it.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, old);
    known_ = {};
    SendScintilla(SCI_SETSTATUS, SC_STATUS_OK);
    SendScintilla(SCI_SETSCROLLWIDTH, place.scrollWidth);
    SendScintilla(SCI_SETANCHOR, place.anchor);
    SendScintilla(SCI_SETCURRENTPOS, place.caret);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, place.firstLine);
    SendScintilla(SCI_SETXOFFSET, place.xOffset);
  }
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, old);
  applyCaretPeriod();
  settingText_ = false;
  return taken;
}

void KitEditor::fillDocument(Text text) {
  // No undo record of the new text: it may not be undone into, and a record
  // would hold one more copy of a large text.
  SendScintilla(SCI_SETUNDOCOLLECTION, 0);
  SendScintilla(SCI_SETSCROLLWIDTH, 1);
  // The bytes are made straight in the widget's buffer, after its text
  // (none yet), where the room allocated for them lies; our Scintilla takes
  // bytes that are already in place without copying them.
  char* buffer = nullptr;
  const core::WidgetText made = core::writeWidgetUtf8(
      std::move(text), core::sharingForWidgetText(), core::leastMovableForWidgetText(),
      [&](std::size_t size) {
        SendScintilla(SCI_ALLOCATE, static_cast<long>(size + 1 + TYPING_ROOM_BYTES));
        if (SendScintilla(SCI_GETSTATUS) != SC_STATUS_OK) throw std::bad_alloc();
        buffer = static_cast<char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
        if (!buffer) throw std::bad_alloc();
        return buffer;
      });
  if (made.bytes > 0) {
    // Its index of lines sized once, not grown (and copied) as they come.
    SendScintilla(SCI_ALLOCATELINES, static_cast<unsigned long>(made.lineBreaks + 1));
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(made.bytes), buffer);
  }
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1);
  SendScintilla(SCI_SETSAVEPOINT);
  // The start of the text at the left edge, without laying out more lines
  // than the next paint shows.
  SendScintilla(SCI_SETEMPTYSELECTION, 0L);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L);
  SendScintilla(SCI_SETXOFFSET, 0L);
}

std::optional<Text> KitEditor::wholeText() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length <= 0) return Text();
  // NOTE: the widget may need to grow its buffer to hand out the pointer;
  // when that fails it catches the failure itself and gives none.
  const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  if (!bytes) return std::nullopt;
  try {
    return core::fromWidgetUtf8({bytes, static_cast<std::size_t>(length)});
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

}  // namespace kit::qt

namespace kit {

NativeHandle makeEditor(int control, int x, int y, int width, int height) {
  auto& kitState = qt::state();
  const qt::WindowRecord* current = kitState.currentWindow();
  qt::KitWindow* owner = current ? current->window.data() : nullptr;
  if (!owner) return nullptr;
  qt::prepareEditorResources();
  auto record = std::make_unique<qt::EditorRecord>();
  auto* editor = new qt::KitEditor(control, owner->number(), owner->client());
  record->editor = editor;
  record->window = owner->number();
  editor->setGeometry(x, y, width, height);
  editor->show();
  if (owner->client()->statusBar) owner->client()->statusBar->raise();
  kitState.editors.put(control, std::move(record));
  owner->tabStops.push_back(editor);
  return editor;
}

void setControlFont(int control, NativeHandle font) {
  qt::KitEditor* editor = qt::findEditor(control);
  if (!editor) return;
  const QFont* chosen = nullptr;
  qt::state().fonts.forEach([&](int, const qt::FontRecord& record) {
    if (&record.font == font) chosen = &record.font;
  });
  editor->applyFont(chosen ? *chosen : QApplication::font());
}

int setControlText(int control, Text text) {
  qt::KitEditor* editor = qt::findEditor(control);
  return editor && editor->replaceText(std::move(text)) ? 1 : 0;
}

std::optional<Text> controlText(int control) {
  const qt::KitEditor* editor = qt::findEditor(control);
  return editor ? editor->wholeText() : Text();
}

}  // namespace kit
