// makeEditor, setControlFont, setControlText, controlText: a rich edit
// control, framed as editor_frame.cpp draws it.
#include "kit/core/events.h"
#include "kit/core/line_breaks.h"
#include "kit/core/utf16.h"
#include "kit/win32/win32_kit.h"
// After windows.h, which they need.
#include <richedit.h>

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kit::win32 {
namespace {

constexpr DWORD EDITOR_STYLE = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                               ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL |
                               ES_WANTRETURN;
static_assert(EDITOR_STYLE == 0x503111C4);

// Drops the editors' notifications for as long as it lives.
class QuietEditors {
 public:
  QuietEditors() : was_(state().suppressEditorEvents) { state().suppressEditorEvents = true; }
  ~QuietEditors() { state().suppressEditorEvents = was_; }
  QuietEditors(const QuietEditors&) = delete;
  QuietEditors& operator=(const QuietEditors&) = delete;

 private:
  bool was_;
};

// The first editor loads the control's library and the theme functions.
void loadEditorLibraries() {
  KitState& kit = state();
  if (kit.richEditTried) return;
  kit.richEditTried = true;
  kit.richEditLibrary.reset(LoadLibraryW(L"RICHED20.DLL"));
  kit.richEditClass = L"RichEdit20W";
  if (!kit.richEditLibrary) {
    kit.richEditLibrary.reset(LoadLibraryW(L"RICHED32.DLL"));
    kit.richEditClass = kit.richEditLibrary ? L"RichEdit" : nullptr;
  }
  loadEditorTheme();
}

// No limit of the control applies: EM_LIMITTEXT with the largest value.
// HACK: a control that reads that value as -1 refuses every typed
// character (Wine's rich edit does). A probe character shows it; such a
// control gets the largest positive limit instead.
void raiseTextLimit(HWND editor) {
  SendMessageW(editor, EM_LIMITTEXT, 0xFFFFFFFF, 0);
  SendMessageW(editor, WM_CHAR, L'x', 0);
  if (GetWindowTextLengthW(editor) == 0) SendMessageW(editor, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  SendMessageW(editor, EM_EMPTYUNDOBUFFER, 0, 0);
}

// The control's own number of undo levels.
constexpr WPARAM DEFAULT_UNDO_LEVELS = 100;

// NOTE: the control records an undo step for every paragraph it drops or
// takes in, then throws them all away since WM_SETTEXT empties the undo
// stack; with no undo levels it records none (a quarter of the time on Wine
// for 10 MB).
bool replaceText(HWND editor, const wchar_t* units) {
  SendMessageW(editor, EM_SETUNDOLIMIT, 0, 0);
  const bool taken = SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(units)) != 0;
  SendMessageW(editor, EM_SETUNDOLIMIT, DEFAULT_UNDO_LEVELS, 0);
  return taken;
}

// Puts a text into a new, hidden control: in one go, or under Wine, whose
// control takes seconds for megabytes, a part at a time, each added at the
// end, with the program's windows answering in between and taking no input
// meanwhile. False when the control refused the text, or no memory was left
// for a part's copy.
bool fillControl(HWND made, const Text& text) {
  const std::u16string_view shown = core::upToFirstZero(text);
  if (!wineTakesInParts(shown)) return replaceText(made, wide(text));
  InputHold hold;
  SendMessageW(made, EM_SETUNDOLIMIT, 0, 0);
  bool taken = true;
  try {
    std::wstring part;
    for (std::size_t from = 0; taken && from < shown.size();) {
      const std::size_t end = wineNextPartEnd(shown, from);
      part.assign(shown.begin() + static_cast<std::ptrdiff_t>(from),
                  shown.begin() + static_cast<std::ptrdiff_t>(end));
      if (from == 0) {
        taken = SendMessageW(made, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(part.c_str())) != 0;
      } else {
        SendMessageW(made, EM_SETSEL, -1, -1);
        SendMessageW(made, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(part.c_str()));
      }
      from = end;
      hold.answer();
    }
  } catch (const std::bad_alloc&) {
    taken = false;
  }
  SendMessageW(made, EM_SETUNDOLIMIT, DEFAULT_UNDO_LEVELS, 0);
  return taken;
}

EditorRecord* findEditor(HWND handle) {
  EditorRecord* found = nullptr;
  state().editors.forEach([&](int, EditorRecord& editor) {
    if (editor.handle.get() == handle) found = &editor;
  });
  return found;
}

// NOTE: rich edit 2.0 and later keep a paragraph as one CR; WM_GETTEXT gives
// it back as CR LF on Windows and on Wine, but EM_GETTEXTEX without
// GT_USECRLF and the older control give CR alone. Reading through
// core::withCrLfBreaks gives CR LF whatever the control did.

// The control's own procedure back before it goes, so no message of its
// destruction reaches the frame code.
void destroyControl(OwnedWindow& handle) {
  if (!handle) return;
  unframeEditor(handle.get());
  handle.reset();
}

enum class Shown { yes, no };

// A new, empty control with that number in `parent`, with its frame, text
// limit and change reports; the caller gives it its font.
HWND createControl(int number, HWND parent, const RECT& area, Shown shown) {
  KitState& kit = state();
  const DWORD style = shown == Shown::yes ? EDITOR_STYLE : EDITOR_STYLE & ~WS_VISIBLE;
  HWND handle = CreateWindowExW(
      kit.visualStyles ? 0 : WS_EX_CLIENTEDGE, kit.richEditClass, L"", style, area.left, area.top,
      area.right - area.left, area.bottom - area.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)), GetModuleHandleW(nullptr), nullptr);
  if (!handle) return nullptr;
  if (kit.visualStyles) frameEditor(handle);
  raiseTextLimit(handle);
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  const LRESULT mask = SendMessageW(handle, EM_GETEVENTMASK, 0, 0);
  SendMessageW(handle, EM_SETEVENTMASK, 0, mask | ENM_CHANGE);
  return handle;
}

void applyFont(HWND control, HGDIOBJ font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // A new font brings its own colour: back to the automatic one.
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR;
  format.dwEffects = CFE_AUTOCOLOR;
  SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

// A new, empty, hidden control to take over from the editor's: in its place,
// with its font. Null when none can be made. Until takeOver, the editor's
// own control is as it was.
OwnedWindow makeSuccessor(EditorRecord& editor) {
  HWND old = editor.handle.get();
  HWND parent = GetParent(old);
  RECT area;
  GetWindowRect(old, &area);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  // NOTE: a new child goes last among its siblings, so while the text goes
  // in, and the windows answer others, GetDlgItem finds the shown control.
  OwnedWindow made(createControl(editor.number, parent, area, Shown::no));
  if (!made) return made;
  applyFont(made.get(), editor.font);
  return made;
}

// The successor is shown in the old control's place, right behind it in the
// sibling order (which is the tab order), and takes its keyboard focus; the
// old control goes.
void takeOver(EditorRecord& editor, OwnedWindow made) {
  OwnedWindow old = std::move(editor.handle);
  HWND parent = GetParent(old.get());
  SetWindowPos(made.get(), old.get(), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  editor.handle = std::move(made);
  if (GetFocus() == old.get()) SetFocus(editor.handle.get());
  if (WindowRecord* window = findWindow(parent); window && window->focusMemory == old.get())
    window->focusMemory = editor.handle.get();
  destroyControl(old);
}

// The control's text length with every paragraph mark as CR LF, counted
// exactly.
std::size_t crLfLength(HWND control) {
  GETTEXTLENGTHEX how{GTL_PRECISE | GTL_USECRLF | GTL_NUMCHARS, 1200};
  const LRESULT length =
      SendMessageW(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0);
  // NOTE: rich edit 1.0 has no such message; its paragraphs end in CR LF,
  // which its plain count takes in.
  if (length > 0) return static_cast<std::size_t>(length);
  return static_cast<std::size_t>(std::max(GetWindowTextLengthW(control), 0));
}

// Empties the control; one that Wine would empty slowly is replaced by a
// new, empty one in its place: same number, position, frame, font, tab
// order and keyboard focus. Emptying drops the undo steps either way.
void emptyControl(EditorRecord& editor) {
  if (wineEmptiesSlowly(editor.handle.get())) {
    if (OwnedWindow made = makeSuccessor(editor)) {
      takeOver(editor, std::move(made));
      return;
    }
  }
  replaceText(editor.handle.get(), L"");
}

}  // namespace

EditorRecord::~EditorRecord() { destroyControl(handle); }

bool editorNotification(HWND parent, WPARAM wParam, LPARAM lParam) {
  EditorRecord* editor = findEditor(reinterpret_cast<HWND>(lParam));
  if (!editor) return false;
  const int code = HIWORD(wParam);
  if (code != EN_CHANGE && code != EN_SETFOCUS && code != EN_KILLFOCUS) return false;
  if (!state().suppressEditorEvents) {
    WindowRecord* window = findWindow(parent);
    core::postEvent({EVENT_GADGET, editor->number, window ? window->number : 0, code});
  }
  return true;
}

}  // namespace kit::win32

namespace kit {

using namespace win32;

NativeHandle makeEditor(int control, int x, int y, int width, int height) {
  KitState& kit = state();
  if (!kit.currentWindow()) return nullptr;
  loadEditorLibraries();
  if (!kit.richEditClass) return nullptr;
  QuietEditors quiet;
  kit.editors.remove(control);
  auto made = std::make_unique<EditorRecord>();
  made->number = control;
  EditorRecord& editor = kit.editors.put(control, std::move(made));
  HWND handle = createControl(control, kit.currentWindow()->handle.get(),
                              {x, y, x + width, y + height}, Shown::yes);
  if (!handle) {
    kit.editors.remove(control);
    return nullptr;
  }
  editor.handle.reset(handle);
  setControlFont(control, GetStockObject(DEFAULT_GUI_FONT));
  return handle;
}

void setControlFont(int control, NativeHandle font) {
  EditorRecord* editor = state().editors.find(control);
  if (!editor) return;
  QuietEditors quiet;
  editor->font = font;
  applyFont(editor->handle.get(), font);
}

int setControlText(int control, Text text) {
  EditorRecord* editor = state().editors.find(control);
  if (!editor) return 0;
  QuietEditors quiet;
  if (text.empty() || text.front() == u'\0') {
    emptyControl(*editor);
    return 1;
  }
  // HACK: rich edit may read CR CR LF as one soft line break (Wine's turns
  // it into a space) instead of a lone CR and a CR LF: such a text goes in
  // with every break as a plain CR, the control's own paragraph mark.
  const bool crCrLf = text.find(u"\r\r\n") != Text::npos;
  Text plain;
  if (crCrLf) plain = core::withCrBreaks(text);
  const Text& given = crCrLf ? plain : text;
  // A text refused whole, rather than the process ended midway, leaves the
  // old one as it was; the room is judged while the old text still holds
  // its memory, as it does while the new one goes in.
  if (!wineHasRoomFor(given)) return 0;
  // The text goes into a control of its own, which takes the old one's
  // place only once it holds all of it: when memory runs out inside the
  // control, which then refuses the text or cuts it short, the old control
  // stays with its text, caret, view and undo steps.
  OwnedWindow made = makeSuccessor(*editor);
  if (!made) return 0;
  const bool whole = fillControl(made.get(), given) &&
                     crLfLength(made.get()) >= core::crLfLength(core::upToFirstZero(given));
  if (!whole) {
    destroyControl(made);
    return 0;
  }
  SendMessageW(made.get(), EM_SETSEL, 0, 0);
  SendMessageW(made.get(), EM_SCROLLCARET, 0, 0);
  takeOver(*editor, std::move(made));
  return 1;
}

std::optional<Text> controlText(int control) {
  EditorRecord* editor = state().editors.find(control);
  if (!editor) return Text();
  HWND handle = editor->handle.get();
  const int length = GetWindowTextLengthW(handle);
  if (length <= 0) return Text();
  try {
    std::wstring units(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(handle, units.data(), length + 1);
    // The control has a text, so an empty copy is a failed one.
    if (copied <= 0) return std::nullopt;
    return core::withCrLfBreaks(
        {reinterpret_cast<const char16_t*>(units.data()), static_cast<std::size_t>(copied)});
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

}  // namespace kit
