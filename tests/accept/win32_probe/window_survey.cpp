// Reading what the user sees of the program: windows, captions, controls'
// texts and the keyboard focus, all through the Win32 window services, which
// work across processes.
#include "window_survey.h"

#include <vector>

#include <commctrl.h>

#include "json_writer.h"

namespace probe {
namespace {

// The kit names the main window's class after window number 0.
constexpr const wchar_t* MAIN_CLASS = L"WindowClass_0";
// The editor is looked up with GetDlgItem, which matches this id only among the main window's
// direct children, so an editor nested deeper would not be found.
constexpr int EDITOR_ID = 14;
// The message box's text control, on Windows and Wine alike.
constexpr int MESSAGE_TEXT_ID = 0xFFFF;
// The file dialogs' name box: an edit (edt1) or a combo box (cmb13).
constexpr int NAME_EDIT_ID = 0x480;
constexpr int NAME_COMBO_ID = 0x47C;
// The limit holds for one message. windowText sends two in a row, so a slow window can hold up a
// single text for nearly 20 s.
constexpr UINT SEND_TIMEOUT_MS = 10000;

// A name longer than 127 characters is cut, and a window that has gone gives an empty string,
// which equals none of the class names compared here.
std::wstring className(HWND window) {
  wchar_t name[128] = {};
  const int length = GetClassNameW(window, name, 128);
  return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// WM_GETTEXT across processes, with a time limit so that a busy program
// cannot hang the probe.
bool windowText(HWND window, std::wstring& text) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &length))
    return false;
  // WM_GETTEXTLENGTH leaves out the terminating zero, while the size passed with WM_GETTEXT counts
  // it: a text of 5 units needs a buffer of 6.
  std::vector<wchar_t> buffer(length + 1);
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                           reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL, SEND_TIMEOUT_MS,
                           &copied))
    return false;
  // The count comes from the other program, so it is held to the buffer less its terminator: with
  // a buffer of 6, a reply of 6 or more still gives 5 units.
  text.assign(buffer.data(), copied < buffer.size() ? copied : buffer.size() - 1);
  return true;
}

// A window that does not answer in time gives an empty text here, the same as a window without
// text. Where the difference matters, as in editorText, windowText is called directly.
std::wstring textOf(HWND window) {
  std::wstring text;
  windowText(window, text);
  return text;
}

RECT screenRect(HWND window) {
  // Zeroed first, because GetWindowRect leaves it alone on failure: a window closed in the
  // meantime is reported as 0,0,0,0.
  RECT area{};
  GetWindowRect(window, &area);
  return area;
}

DWORD processOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// GetFocus knows only the calling thread's own queue, so the focus is read from the state of the
// thread that owns the window. Null means that no window of that thread has the focus or that the
// query failed.
HWND focusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

BOOL CALLBACK findMain(HWND window, LPARAM found) {
  if (className(window) != MAIN_CLASS) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  // FALSE ends the enumeration, so the first match in the order of EnumWindows is the one kept.
  return FALSE;
}

struct Children {
  std::vector<HWND> list;
  static BOOL CALLBACK add(HWND window, LPARAM self) {
    reinterpret_cast<Children*>(self)->list.push_back(window);
    return TRUE;
  }
};

// EnumChildWindows goes down through all levels, so controls nested inside other controls are
// listed too, unlike with GetDlgItem.
std::vector<HWND> childrenOf(HWND parent) {
  Children children;
  EnumChildWindows(parent, Children::add, reinterpret_cast<LPARAM>(&children));
  return children.list;
}

HWND nameBox(HWND dialog) {
  for (HWND child : childrenOf(dialog)) {
    const int id = GetDlgCtrlID(child);
    if (id == NAME_EDIT_ID && className(child) == L"Edit") return child;
    if (id == NAME_COMBO_ID) {
      // The combo box holds its edit as a child window. If it has none, the search goes on with
      // the remaining controls.
      if (HWND edit = FindWindowExW(child, nullptr, L"Edit", nullptr)) return edit;
    }
  }
  return nullptr;
}

void describeDialog(Json& json, HWND dialog) {
  HWND text = GetDlgItem(dialog, MESSAGE_TEXT_ID);
  // The id alone does not make a message box; the control must also be a plain Static.
  const bool isMessage = text && className(text) == L"Static";
  HWND name = isMessage ? nullptr : nameBox(dialog);
  HWND focus = focusOf(dialog);
  json.key("kind").text(isMessage ? "message" : name ? "file" : "dialog");
  if (isMessage) json.key("text").text(textOf(text));
  if (name) {
    json.key("name").text(textOf(name));
    json.key("name_rect").rect(screenRect(name));
    json.key("name_focused").boolean(focus == name);
  }
  json.key("buttons").beginList();
  for (HWND child : childrenOf(dialog)) {
    // Check boxes, option buttons and group boxes are of class Button as well, so visible ones are
    // listed among the push buttons.
    if (className(child) != L"Button" || !IsWindowVisible(child)) continue;
    json.begin();
    json.key("id").number(GetDlgCtrlID(child));
    json.key("text").text(textOf(child));
    json.key("rect").rect(screenRect(child));
    json.end();
  }
  json.endList();
}

struct TopLevel {
  DWORD process;
  HWND main;
  std::vector<HWND> list;
  static BOOL CALLBACK add(HWND window, LPARAM self) {
    auto* top = reinterpret_cast<TopLevel*>(self);
    if (window != top->main && IsWindowVisible(window) && processOf(window) == top->process)
      top->list.push_back(window);
    return TRUE;
  }
};

}  // namespace

// Each command searches anew and keeps no handle, so a program started again is found without any
// reset. Null when no window has the class.
HWND findMainWindow() {
  HWND found = nullptr;
  EnumWindows(findMain, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string describeMain() {
  Json json;
  json.begin();
  HWND main = findMainWindow();
  json.key("found").boolean(main != nullptr);
  if (main) {
    HWND editor = GetDlgItem(main, EDITOR_ID);
    HWND focus = focusOf(main);
    // Zeroed, so that a failed query leaves hwndActive null and "active" comes out false.
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info);
    json.key("hwnd").handle(main);
    json.key("pid").number(processOf(main));
    json.key("caption").text(textOf(main));
    json.key("visible").boolean(IsWindowVisible(main) != FALSE);
    json.key("enabled").boolean(IsWindowEnabled(main) != FALSE);
    json.key("rect").rect(screenRect(main));
    // Wine's X11 driver keeps the X window of each top-level window in
    // this property, which the window manager knows it by.
    json.key("xid").handle(GetPropW(main, L"__wine_x11_whole_window"));
    json.key("active").boolean(info.hwndActive == main);
    json.key("foreground").boolean(GetForegroundWindow() == main);
    json.key("editor").boolean(editor != nullptr);
    if (editor) json.key("editor_rect").rect(screenRect(editor));
    // Without the test for an editor, a missing editor and a missing focus, both null, would count
    // as equal.
    json.key("focus_in_editor").boolean(editor && focus == editor);
    json.key("focus").handle(focus);
    // A status bar answers WM_GETTEXT with its first field's text.
    HWND status = FindWindowExW(main, nullptr, STATUSCLASSNAMEW, nullptr);
    if (status) json.key("status").text(textOf(status));
  }
  json.end();
  return json.str();
}

std::string describeWindows() {
  Json json;
  json.begin();
  HWND main = findMainWindow();
  json.key("windows").beginList();
  if (main) {
    TopLevel top{processOf(main), main, {}};
    EnumWindows(TopLevel::add, reinterpret_cast<LPARAM>(&top));
    for (HWND window : top.list) {
      const std::wstring kind = className(window);
      json.begin();
      json.key("hwnd").handle(window);
      json.key("class").text(kind);
      json.key("title").text(textOf(window));
      json.key("rect").rect(screenRect(window));
      json.key("enabled").boolean(IsWindowEnabled(window) != FALSE);
      json.key("foreground").boolean(GetForegroundWindow() == window);
      // #32770 is the system's class for dialogs and #32768 the one for menus. Windows of other
      // classes get no "kind".
      if (kind == L"#32770") describeDialog(json, window);
      if (kind == L"#32768") json.key("kind").text("menu");
      json.end();
    }
  }
  json.endList();
  json.end();
  return json.str();
}

std::string editorText() {
  Json json;
  json.begin();
  HWND main = findMainWindow();
  HWND editor = main ? GetDlgItem(main, EDITOR_ID) : nullptr;
  std::wstring text;
  if (editor && windowText(editor, text))
    json.key("text").text(text);
  else
    json.key("error").text(editor ? "no answer from the editor" : "no editor");
  json.end();
  return json.str();
}

std::string editorTextLength() {
  Json json;
  json.begin();
  HWND main = findMainWindow();
  HWND editor = main ? GetDlgItem(main, EDITOR_ID) : nullptr;
  // Only the length crosses the process border, which spares copying a long text when the size is
  // all that is asked.
  DWORD_PTR length = 0;
  if (editor &&
      SendMessageTimeoutW(editor, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &length))
    json.key("length").number(static_cast<long long>(length));
  else
    json.key("error").text(editor ? "no answer from the editor" : "no editor");
  json.end();
  return json.str();
}

std::string postClose() {
  HWND main = findMainWindow();
  Json json;
  json.begin();
  // PostMessageW returns once the message is queued, so true does not mean that the window has
  // closed; the program may still put up a question first.
  json.key("posted").boolean(main && PostMessageW(main, WM_CLOSE, 0, 0));
  json.end();
  return json.str();
}

}  // namespace probe
