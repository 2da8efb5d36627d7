// The editor: the rich edit control it is made of, and its whole-text
// operations.
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/kit/editor_contract.h"
#include "tests/kit/win32/win32_fixture.h"
// After windows.h, which it needs.
#include <richedit.h>

namespace kit::win32::testing {
namespace {

TEST_F(Win32Kit, EditorIsARichEditControlInItsPlace) {
  HWND control = editor();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(classOf(control), L"RichEdit20W");
  // NOTE: the control drops WS_VSCROLL and WS_HSCROLL from its style while
  // its text needs no scroll bar, and puts them back when it does.
  const DWORD scrollBars = WS_VSCROLL | WS_HSCROLL;
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) | scrollBars, 0x503111C4u);
  // The sunken edge only without visual styles; with them the theme's frame.
  const bool clientEdge = GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE;
  EXPECT_EQ(clientEdge, !state().visualStyles);
  if (state().visualStyles) {
    // The text area lies 1 pixel inside the theme frame's content rectangle.
    RECT outer, client;
    GetWindowRect(control, &outer);
    GetClientRect(control, &client);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GE(client.left - outer.left, 2);
    EXPECT_GE(client.top - outer.top, 2);
    EXPECT_LE(client.left - outer.left, 4);
  }
  EXPECT_EQ(GetDlgCtrlID(control), EDITOR_GADGET);
  const RECT area = childRect(control);
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 10);
  EXPECT_EQ(area.right, 890);
  EXPECT_EQ(area.bottom, 657);
  // NOTE: Wine's rich edit takes the limit 0xFFFFFFFF as -1 and then lets
  // nothing be typed; the kit gives it the largest positive limit instead.
  const DWORD limit = static_cast<DWORD>(SendMessageW(control, EM_GETLIMITTEXT, 0, 0));
  EXPECT_TRUE(limit == 0xFFFFFFFFu || limit == 0x7FFFFFFFu) << std::hex << limit;
  EXPECT_TRUE(SendMessageW(control, EM_GETEVENTMASK, 0, 0) & ENM_CHANGE);
  EXPECT_EQ(controlText(EDITOR_GADGET), u"") << "made empty";
  Text tallAndWide;
  for (int line = 0; line < 200; ++line) tallAndWide += Text(300, u'w') + u"\r\n";
  setControlText(EDITOR_GADGET, tallAndWide);
  // A text goes into a new control in the old one's place.
  EXPECT_EQ(GetWindowLongW(editor(), GWL_STYLE) & scrollBars, static_cast<LONG>(scrollBars));
}

TEST_F(Win32Kit, EveryLineBreakComesBackAsCrLf) {
  for (const auto& row : editor_contract::lineBreakCases()) {
    setControlText(EDITOR_GADGET, u"something before");
    setControlText(EDITOR_GADGET, row.set);
    EXPECT_EQ(controlText(EDITOR_GADGET), row.read) << row.what;
  }
}

TEST_F(Win32Kit, TypingIntoTheNewEditorWorks) {
  SendMessageW(editor(), WM_CHAR, L'a', 0);
  SendMessageW(editor(), WM_CHAR, L'\t', 0);
  EXPECT_EQ(controlText(EDITOR_GADGET), u"a\t");
}

TEST_F(Win32Kit, LongTextIsTakenWhole) {
  Text text;
  for (int line = 0; line < 5000; ++line) text += u"line of twenty chars\r\n";  // 110,000 units
  text += u"end";
  setControlText(EDITOR_GADGET, text);
  EXPECT_EQ(controlText(EDITOR_GADGET), text);
  // Typing goes past the control's default limits too.
  SendMessageW(editor(), EM_SETSEL, -1, -1);
  SendMessageW(editor(), WM_CHAR, L'!', 0);
  EXPECT_EQ(controlText(EDITOR_GADGET), text + u"!");
}

// The children of the main window in their sibling order, which is the
// tab order: class names, and the editor as "editor".
std::vector<std::wstring> childOrder(HWND parent) {
  std::vector<std::wstring> order;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    order.push_back(GetDlgCtrlID(child) == EDITOR_GADGET ? L"editor" : classOf(child));
  return order;
}

CHARFORMAT2W textFormat(HWND control) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  SendMessageW(control, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  return format;
}

// How the rich edit controls under a RichEditMishap fail a text set into
// them, as controls whose memory runs out part way would.
enum class Mishap {
  cutShort,   // each takes the first half and says it took the text
  refused,    // each takes the first half and says it could not take the text
  noControl,  // no new one can be made
  partsLost,  // each takes a text set whole, and drops what is added to it
};

// Makes an existing rich edit control, and those created while it lives,
// fail every text that is set into them, as its mishap says.
class RichEditMishap {
 public:
  RichEditMishap(Mishap mishap, HWND existing)
      : hook_(SetWindowsHookExW(WH_CBT, watchCreation, nullptr, GetCurrentThreadId())),
        existing_(existing) {
    mishap_ = mishap;
    if (mishap != Mishap::noControl) subclass(existing);
  }
  ~RichEditMishap() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (IsWindow(existing_) && originals().contains(existing_) &&
        GetWindowLongPtrW(existing_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(failTexts)) {
      SetWindowLongPtrW(existing_, GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(originals().at(existing_)));
      originals().erase(existing_);
    }
  }
  RichEditMishap(const RichEditMishap&) = delete;
  RichEditMishap& operator=(const RichEditMishap&) = delete;

  bool hooked() const { return hook_ != nullptr; }

 private:
  static void subclass(HWND control) {
    originals()[control] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failTexts)));
  }

  static LRESULT CALLBACK watchCreation(int code, WPARAM wParam, LPARAM lParam) {
    HWND made = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && classOf(made) == L"RichEdit20W") {
      if (mishap_ == Mishap::noControl) return 1;
      subclass(made);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static LRESULT CALLBACK failTexts(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC original = originals().at(control);
    if (message == WM_NCDESTROY) originals().erase(control);
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    if (message == EM_REPLACESEL && mishap_ == Mishap::partsLost) return 0;
    if (message == WM_SETTEXT && text && *text && mishap_ != Mishap::partsLost) {
      const std::wstring half(text, std::wcslen(text) / 2);
      const LRESULT taken = CallWindowProcW(original, control, message, wParam,
                                            reinterpret_cast<LPARAM>(half.c_str()));
      return mishap_ == Mishap::cutShort ? taken : FALSE;
    }
    return CallWindowProcW(original, control, message, wParam, lParam);
  }

  static std::map<HWND, WNDPROC>& originals() {
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
  }

  static inline Mishap mishap_ = Mishap::cutShort;
  HHOOK hook_;
  HWND existing_;
};

// A text the control cannot take whole is refused whole: the old control
// stays, with its text, selection, view and undo steps, in its place and
// with the focus, and the result says the text was not taken.
TEST_F(Win32Kit, ATextTheControlCannotTakeWholeLeavesTheOldOne) {
  const struct {
    const char* what;
    std::optional<Mishap> mishap;  // none: the text alone is too much
    Text refused;
  } cases[] = {
      {"under Wine, more than the memory left (refused before the control, which would end the "
       "process, sees it)",
       std::nullopt, Text(std::size_t{2500000}, u'\n')},
      {"a control that cuts the text short", Mishap::cutShort, u"a new text"},
      {"a control that refuses the text", Mishap::refused, u"a new text"},
      {"no window can be made for the text", Mishap::noControl, u"a new text"},
      {"under Wine, a text that goes in a part at a time, and a control that drops all parts but "
       "the first",
       Mishap::partsLost, editor_contract::repeated(u"a line of a new text\r\n", 20000)},
  };
  for (const auto& row : cases) {
    if (!row.mishap && !onWine()) continue;
    if (row.mishap == Mishap::partsLost && !wineTakesInParts(row.refused)) continue;
    const Text old = editor_contract::repeated(u"an old line\r\n", 200);
    ASSERT_NE(setControlText(EDITOR_GADGET, old), 0) << row.what;
    HWND control = editor();
    SetFocus(control);
    // A typed step to undo, then a selection on line 150, scrolled into view.
    SendMessageW(control, EM_SETSEL, -1, -1);
    SendMessageW(control, WM_CHAR, L'!', 0);
    SendMessageW(control, EM_SETSEL, 1830, 1825);
    SendMessageW(control, EM_SCROLLCARET, 0, 0);
    const LRESULT firstLine = SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0);
    ASSERT_GT(firstLine, 100) << row.what;
    pumpKit();  // the typing's and the focus's events
    const std::vector<std::wstring> order = childOrder(window());

    {
      std::optional<RichEditMishap> mishap;
      if (row.mishap) {
        ASSERT_TRUE(mishap.emplace(*row.mishap, control).hooked()) << row.what;
      }
      EXPECT_EQ(setControlText(EDITOR_GADGET, row.refused), 0) << row.what;
    }
    EXPECT_EQ(editor(), control) << row.what;
    EXPECT_EQ(childOrder(window()), order) << row.what;
    EXPECT_EQ(GetFocus(), control) << row.what;
    EXPECT_EQ(controlText(EDITOR_GADGET), old + u"!") << row.what;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1825u) << row.what;
    EXPECT_EQ(end, 1830u) << row.what;
    EXPECT_EQ(SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0), firstLine) << row.what;
    EXPECT_TRUE(SendMessageW(control, EM_CANUNDO, 0, 0)) << row.what;
    EXPECT_TRUE(pumpKit().empty()) << row.what << ": refusing queues no event";
    // And it goes on taking texts that fit.
    EXPECT_NE(setControlText(EDITOR_GADGET, u"after"), 0) << row.what;
    EXPECT_EQ(controlText(EDITOR_GADGET), u"after") << row.what;
  }
}

// Holds every free block of the address space of at least `smallest` bytes
// for as long as it lives, so that no larger allocation can succeed.
class AddressSpaceHold {
 public:
  explicit AddressSpaceHold(std::size_t smallest) {
    for (std::size_t size = std::size_t{1} << 30; size >= smallest; size /= 2) {
      while (void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
        blocks_.push_back(block);
    }
  }
  ~AddressSpaceHold() {
    for (void* block : blocks_) VirtualFree(block, 0, MEM_RELEASE);
  }
  AddressSpaceHold(const AddressSpaceHold&) = delete;
  AddressSpaceHold& operator=(const AddressSpaceHold&) = delete;

  bool holding() const { return !blocks_.empty(); }

 private:
  std::vector<void*> blocks_;
};

// Memory for the copy of a text runs out: the result is no text, told apart
// from an empty one, rather than the process ending, and the control keeps
// the text for a copy once there is room again.
TEST_F(Win32Kit, ATextThatCannotBeCopiedOutIsNoTextAndStays) {
  const Text text = editor_contract::repeated(u"a line of the text\r\n", 50000);  // 2 MB a copy
  ASSERT_NE(setControlText(EDITOR_GADGET, text), 0);
  std::optional<Text> copied;
  {
    AddressSpaceHold hold(std::size_t{1} << 20);
    ASSERT_TRUE(hold.holding());
    copied = controlText(EDITOR_GADGET);
  }
  EXPECT_FALSE(copied.has_value());
  EXPECT_EQ(controlText(EDITOR_GADGET), text);
}

// A text goes into a new control in the old one's place, and so a text of
// many lines is dropped in one go: what follows must not tell the difference.
TEST_F(Win32Kit, ReplacingATextOfManyLinesLeavesTheEditorAsItWas) {
  const std::vector<std::wstring> order = childOrder(window());
  const CHARFORMAT2W font = textFormat(editor());
  Text many;
  for (int line = 0; line < 3000; ++line) many += u"one of many lines\r\n";
  setControlText(EDITOR_GADGET, many);
  SetFocus(editor());
  pumpKit();

  setControlText(EDITOR_GADGET, u"short");
  HWND control = editor();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(controlText(EDITOR_GADGET), u"short");
  EXPECT_EQ(childOrder(window()), order) << "one editor, in its place among the children";
  EXPECT_EQ(classOf(control), L"RichEdit20W");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) | WS_VSCROLL | WS_HSCROLL,
            0x503111C4u);
  EXPECT_EQ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, !state().visualStyles);
  const RECT area = childRect(control);
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 10);
  EXPECT_EQ(area.right, 890);
  EXPECT_EQ(area.bottom, 657);
  const CHARFORMAT2W now = textFormat(control);
  EXPECT_STREQ(now.szFaceName, font.szFaceName);
  EXPECT_EQ(now.yHeight, font.yHeight);
  EXPECT_TRUE(now.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(GetFocus(), control);
  const DWORD limit = static_cast<DWORD>(SendMessageW(control, EM_GETLIMITTEXT, 0, 0));
  EXPECT_TRUE(limit == 0xFFFFFFFFu || limit == 0x7FFFFFFFu) << std::hex << limit;
  EXPECT_TRUE(pumpKit().empty()) << "setting queues no event";

  // Typing reports itself and can be undone, but not into the old text.
  SendMessageW(control, EM_SETSEL, -1, -1);
  for (wchar_t c : std::wstring(40, L'x')) SendMessageW(control, WM_CHAR, c, 0);
  const std::vector<TakenEvent> typed = pumpKit();
  ASSERT_FALSE(typed.empty());
  for (const TakenEvent& event : typed) EXPECT_EQ(event, (TakenEvent{EVENT_GADGET, EDITOR_GADGET}));
  EXPECT_EQ(controlText(EDITOR_GADGET), u"short" + Text(40, u'x'));
  for (int step = 0; step < 50 && SendMessageW(control, EM_CANUNDO, 0, 0); ++step)
    SendMessageW(control, EM_UNDO, 0, 0);
  EXPECT_EQ(controlText(EDITOR_GADGET), u"short");
}

TEST_F(Win32Kit, SettingTextQueuesNoEventButTypingDoes) {
  setControlText(EDITOR_GADGET, u"set by the program");
  setControlText(EDITOR_GADGET, u"");
  setControlFont(EDITOR_GADGET, nullptr);
  setControlFont(EDITOR_GADGET, nativeFontHandle(TEXT_FONT));
  EXPECT_TRUE(pumpKit().empty());

  SendMessageW(editor(), WM_CHAR, L'x', 0);
  const std::vector<TakenEvent> expected = {{EVENT_GADGET, EDITOR_GADGET}};
  EXPECT_EQ(pumpKit(), expected);
  EXPECT_EQ(controlText(EDITOR_GADGET), u"x");
}

TEST_F(Win32Kit, SettingTextShowsTheStart) {
  Text text;
  for (int line = 0; line < 400; ++line)
    text += u"a long line that runs on well past the right edge of the editor, " + Text(100, u'w') +
            u"\r\n";
  SendMessageW(editor(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  SendMessageW(editor(), EM_SETSEL, -1, -1);
  setControlText(EDITOR_GADGET, text);
  EXPECT_EQ(SendMessageW(editor(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(GetScrollPos(editor(), SB_HORZ), 0);
  DWORD start = 1, end = 1;
  SendMessageW(editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
}

TEST_F(Win32Kit, FontChangeKeepsTheAutomaticColour) {
  setControlText(EDITOR_GADGET, u"coloured");
  CHARFORMAT2W red{};
  red.cbSize = sizeof(red);
  red.dwMask = CFM_COLOR;
  red.crTextColor = RGB(255, 0, 0);
  SendMessageW(editor(), EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&red));
  setControlFont(EDITOR_GADGET, nativeFontHandle(TEXT_FONT));
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  SendMessageW(editor(), EM_SETSEL, 0, -1);
  SendMessageW(editor(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_TRUE(format.dwEffects & CFE_AUTOCOLOR);
}

TEST_F(Win32Kit, UnknownControlIsLeftAlone) {
  setControlText(3, u"nowhere");
  EXPECT_EQ(controlText(3), u"");
  setControlFont(3, nullptr);
}

}  // namespace
}  // namespace kit::win32::testing
