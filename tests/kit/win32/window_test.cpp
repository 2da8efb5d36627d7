// The main window, its menu bar, status bar, font and shortcut table as the
// system sees them.
#include <string>

#include "tests/kit/win32/win32_fixture.h"
// After windows.h, which it needs.
#include <richedit.h>

namespace kit::win32::testing {
namespace {

// Checks the main window by asking the system for its class, style, menus, status bar, font and
// accelerators, after the fixture has built the window afresh for each test. Input goes the other
// way: a test posts messages or key presses, and pumpKit runs the kit's nextEvent until nothing
// waits and returns the events to compare. Expected sizes and colours repeat the values the
// program passes when it builds the window. The last test stays outside the fixture, because it
// calls initKit and releaseKit itself and looks at what is left afterwards.
bool compositorOn() {
  HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
  if (!dwm) return false;
  using Query = HRESULT(WINAPI*)(BOOL*);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
  BOOL enabled = FALSE;
  // Worked out before FreeLibrary, since the pointer is good only while the library is loaded. A
  // missing function, a failed call and an answer of FALSE all count as no compositor.
  const bool on = query && SUCCEEDED(query(&enabled)) && enabled;
  FreeLibrary(dwm);
  return on;
}

TEST_F(Win32Kit, WindowHasItsOwnClassStyleAndFrame) {
  EXPECT_EQ(classOf(window()), L"WindowClass_0");
  WNDCLASSEXW windowClass{};
  // GetClassInfoExW needs the structure's size filled in beforehand.
  windowClass.cbSize = sizeof(windowClass);
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"WindowClass_0", &windowClass));
  EXPECT_EQ(windowClass.style, static_cast<UINT>(CS_DBLCLKS));
  // A class may name a system colour instead of a brush; it is then stored as the colour's index
  // plus one, so that index 0 is not mistaken for a null brush.
  EXPECT_EQ(windowClass.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(windowClass.hCursor, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  // The test exe carries the program's resources, icon group 1 included.
  EXPECT_NE(windowClass.hIcon, nullptr);

  // NOTE: the system adds WS_CLIPSIBLINGS to every top-level window and
  // WS_EX_WINDOWEDGE to one with a sizing border.
  const DWORD style = GetWindowLongW(window(), GWL_STYLE);
  // The two masked bits are left out because one is checked on its own below and the other comes
  // from the system. The rest must match exactly, so an extra style bit fails as well as a lacking
  // one.
  EXPECT_EQ(style & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS), 0x00CF0000u);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_EQ(GetWindowLongW(window(), GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);

  // Turns the wanted client area of 900 by 700 into the outer size it needs. FALSE leaves the menu
  // bar out of the sum, and only widths and heights are compared, since the result's left and top
  // are offsets and not a screen position.
  RECT frame{0, 0, 900, 700};
  AdjustWindowRectEx(&frame, 0x00CF0000, FALSE, 0);
  RECT outer;
  GetWindowRect(window(), &outer);
  // The window is asked for at 100, 100. With the compositor on, its left edge is expected five
  // pixels further out, while the top stays at 100 either way.
  EXPECT_EQ(outer.left, compositorOn() ? 95 : 100);
  EXPECT_EQ(outer.top, 100);
  EXPECT_EQ(outer.right - outer.left, frame.right - frame.left);
  EXPECT_EQ(outer.bottom - outer.top, frame.bottom - frame.top);

  // The menu bar takes its height from the client area, not the frame.
  RECT client;
  GetClientRect(window(), &client);
  EXPECT_EQ(client.right, 900);
  MENUBARINFO bar{};
  bar.cbSize = sizeof(bar);
  ASSERT_TRUE(GetMenuBarInfo(window(), OBJID_MENU, 0, &bar));
  // The client area must lose some height to the menu bar, but no more than the bar's own height
  // and two pixels. With a bar 20 pixels high, a bottom from 678 to 699 passes.
  EXPECT_LT(client.bottom, 700);
  EXPECT_GE(client.bottom, 700 - (bar.rcBar.bottom - bar.rcBar.top) - 2);
}

TEST_F(Win32Kit, MenuBarHoldsTheDropDownsInOrder) {
  struct Item {
    const wchar_t* text;  // null for a separator
    UINT command;
  };
  // Listed in the order of the bar, as headings and items are both looked up by position. A
  // separator keeps its place in the list, so the positions after it still agree with the menu's.
  const std::vector<std::pair<const wchar_t*, std::vector<Item>>> expected = {
      {L"File",
       {{L"Open...", ruvo::CMD_OPEN},
        {L"Save", ruvo::CMD_SAVE},
        {nullptr, 0},
        {L"Quit", ruvo::CMD_QUIT}}},
      {L"Edit",
       {{L"Copy All", ruvo::CMD_COPY_ALL}, {L"Paste", ruvo::CMD_PASTE}, {L"Date", ruvo::CMD_DATE}}},
      {L"Help", {{L"About", ruvo::CMD_ABOUT}, {nullptr, 0}, {L"Info", ruvo::CMD_INFO}}},
  };
  HMENU bar = GetMenu(window());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  for (int heading = 0; heading < 3; ++heading) {
    wchar_t text[64];
    GetMenuStringW(bar, heading, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, expected[heading].first);
    HMENU dropDown = GetSubMenu(bar, heading);
    ASSERT_NE(dropDown, nullptr);
    const auto& items = expected[heading].second;
    ASSERT_EQ(GetMenuItemCount(dropDown), static_cast<int>(items.size()));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      // Only the fields named in the mask are filled in. The text is not among them and is read
      // separately with GetMenuStringW.
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
      ASSERT_TRUE(GetMenuItemInfoW(dropDown, i, TRUE, &info));
      // A separator has no text or command to compare, so its type is all that is checked.
      if (!items[i].text) {
        EXPECT_TRUE(info.fType & MFT_SEPARATOR) << "item " << i;
        continue;
      }
      GetMenuStringW(dropDown, i, text, 64, MF_BYPOSITION);
      EXPECT_STREQ(text, items[i].text);
      EXPECT_EQ(info.wID, items[i].command);
      EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_DISABLED), 0u);
    }
  }
}

TEST_F(Win32Kit, MenuCommandsAndCloseRequestsBecomeEvents) {
  PostMessageW(window(), WM_COMMAND, MAKEWPARAM(ruvo::CMD_DATE, 0), 0);      // a menu item
  PostMessageW(window(), WM_COMMAND, MAKEWPARAM(ruvo::CMD_COPY_ALL, 1), 0);  // a shortcut
  PostMessageW(window(), WM_CLOSE, 0, 0);
  const std::vector<TakenEvent> expected = {{EVENT_MENU, ruvo::CMD_DATE},
                                            {EVENT_MENU, ruvo::CMD_COPY_ALL},
                                            {EVENT_CLOSE_WINDOW, MAIN_WINDOW}};
  // The whole list is compared, so order counts and a doubled or additional kit event fails too.
  // The high word of 0 or 1 in the posted commands must make no difference to the event.
  EXPECT_EQ(pumpKit(), expected);
  // The close request destroyed nothing.
  EXPECT_TRUE(IsWindowVisible(window()));
}

TEST_F(Win32Kit, StatusBarHasOneFieldAndFollowsTheWindow) {
  HWND bar = statusBar();
  ASSERT_NE(bar, nullptr);
  int edges[8] = {};
  // The answer is the number of fields; the array receives the right edge of each, measured from
  // the bar's left side.
  ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 1);
  EXPECT_EQ(edges[0], 100);
  wchar_t text[32] = {};
  const LRESULT result = SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"Welcome!");
  // The low word of the SB_GETTEXTW result is the text's length, the high word says how the field
  // is drawn.
  EXPECT_EQ(HIWORD(result), 0) << "no drawing flags";

  // SWP_NOMOVE makes the system ignore the two zeros, so only the outer size changes.
  SetWindowPos(window(), nullptr, 0, 0, 1100, 850, SWP_NOMOVE | SWP_NOZORDER);
  pumpKit();
  RECT client;
  GetClientRect(window(), &client);
  const RECT docked = childRect(bar);
  EXPECT_EQ(docked.left, 0);
  EXPECT_EQ(docked.right, client.right);
  EXPECT_EQ(docked.bottom, client.bottom);
  ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 1);
  EXPECT_EQ(edges[0], 100);
  // The editor keeps its place and size.
  const RECT editorArea = childRect(editor());
  EXPECT_EQ(editorArea.left, 10);
  EXPECT_EQ(editorArea.top, 10);
  EXPECT_EQ(editorArea.right - editorArea.left, 880);
  EXPECT_EQ(editorArea.bottom - editorArea.top, 647);
}

TEST_F(Win32Kit, StatusBarTakesAtMost256Fields) {
  int appended = 0;
  // The sum counts the fields added, as a refused call contributes 0. Of the 300 calls 255
  // succeed, which with field 0 makes 256.
  for (int i = 0; i < 300; ++i) appended += addStatusField(1);
  EXPECT_EQ(appended, 255);  // field 0 was there already
  // Room for more than 256 edges, so that the array's size is not what limits the answer.
  std::vector<int> edges(300);
  EXPECT_EQ(SendMessageW(statusBar(), SB_GETPARTS, 300, reinterpret_cast<LPARAM>(edges.data())),
            256);
  // Field 0 ends at 100 and each of the 255 added fields is one pixel wide, so the last one ends
  // at 355.
  EXPECT_EQ(edges[255], 100 + 255);
}

TEST_F(Win32Kit, FontIsMadeInPointsAtTheScreenResolution) {
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  const int dots = GetDeviceCaps(display, LOGPIXELSY);
  DeleteDC(display);
  LOGFONTW font{};
  ASSERT_EQ(GetObjectW(nativeFontHandle(TEXT_FONT), sizeof(font), &font), sizeof(font));
  // A negative height asks for the height of the characters without the internal leading. 15
  // points at 96 dots per inch give 15 * 96 / 72 = 20, hence -20, which the next check states as a
  // plain number for that resolution.
  EXPECT_EQ(font.lfHeight, -MulDiv(15, dots, 72));
  if (dots == 96) {
    EXPECT_EQ(font.lfHeight, -20);
  }
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
  EXPECT_EQ(font.lfPitchAndFamily, 0);
  EXPECT_STREQ(font.lfFaceName, L"Comic Sans MS");
  // NOTE: Wine's rich edit answers WM_GETFONT with null; the character
  // format shows the font instead.
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  SendMessageW(editor(), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  EXPECT_STREQ(format.szFaceName, L"Comic Sans MS");
  // A twip is a twentieth of a point, so this height does not depend on the screen's resolution,
  // unlike lfHeight.
  EXPECT_EQ(format.yHeight, 15 * 20) << "15 points in twips";
  EXPECT_EQ(nativeFontHandle(99), nullptr);
}

TEST_F(Win32Kit, BackgroundIsPaintedAroundTheChildren) {
  RECT client;
  GetClientRect(window(), &client);
  HDC screen = GetDC(window());
  HDC canvas = CreateCompatibleDC(screen);
  // Made to match the screen and not the canvas: a new memory DC holds a one-pixel monochrome
  // bitmap, and a bitmap compatible with that would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(canvas, bitmap);
  // Black marks what nobody has painted: a pixel still black after the message was left alone by
  // the background.
  PatBlt(canvas, 0, 0, client.right, client.bottom, BLACKNESS);
  EXPECT_EQ(SendMessageW(window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas), 0), 1);
  EXPECT_EQ(GetPixel(canvas, 5, 5), RGB(23, 201, 232)) << "the margin left of the editor";
  // The editor covers x from 10 up to 890 in a client area 900 wide, so 5 and 895 fall in the
  // margins on either side and 400 falls inside it.
  EXPECT_EQ(GetPixel(canvas, 895, 300), RGB(23, 201, 232)) << "the margin right of it";
  EXPECT_EQ(GetPixel(canvas, 400, 300), RGB(0, 0, 0)) << "the editor paints itself";
  EXPECT_EQ(GetPixel(canvas, 50, client.bottom - 3), RGB(0, 0, 0)) << "so does the status bar";
  // The bitmap has to leave the canvas before it is deleted, as GDI does not delete a bitmap that
  // is selected into a DC.
  SelectObject(canvas, old);
  DeleteObject(bitmap);
  DeleteDC(canvas);
  ReleaseDC(window(), screen);
}

// Copies the table the kit holds for a window. The first call, without a buffer, only returns the
// number of entries, which sizes the vector for the second. The window must exist in the kit's
// state, since the lookup's result is used directly.
std::vector<ACCEL> acceleratorsOf(int window) {
  HACCEL table = state().windows.find(window)->accelerators.get();
  std::vector<ACCEL> entries(CopyAcceleratorTableW(table, nullptr, 0));
  CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
  return entries;
}

// Ten bindings of one key must leave one entry for it: the two Tab entries and Ctrl+C make three.
// Binding Ctrl+V then makes four, appended after the others, and the table is checked in that
// order.
TEST_F(Win32Kit, RebindingKeepsOneAcceleratorPerKey) {
  for (int run = 0; run < 10; ++run)
    EXPECT_NE(bindShortcut(MAIN_WINDOW, ruvo::CTRL_C, ruvo::CMD_COPY_ALL), 0);
  auto entries = acceleratorsOf(MAIN_WINDOW);
  ASSERT_EQ(entries.size(), 3u);
  struct Expected {
    BYTE flags;
    WORD key;
    WORD command;
  };
  const Expected table[] = {
      {FVIRTKEY, VK_TAB, core::FOCUS_NEXT_COMMAND},
      {FVIRTKEY | FSHIFT, VK_TAB, core::FOCUS_PREVIOUS_COMMAND},
      {FVIRTKEY | FCONTROL, 'C', ruvo::CMD_COPY_ALL},
      {FVIRTKEY | FCONTROL, 'V', ruvo::CMD_PASTE},
  };
  bindShortcut(MAIN_WINDOW, ruvo::CTRL_V, ruvo::CMD_PASTE);
  entries = acceleratorsOf(MAIN_WINDOW);
  ASSERT_EQ(entries.size(), 4u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Bit 0x80 is taken out before comparing, so that only the key's own flags count.
    EXPECT_EQ(entries[i].fVirt & ~0x80, table[i].flags) << "entry " << i;
    EXPECT_EQ(entries[i].key, table[i].key) << "entry " << i;
    EXPECT_EQ(entries[i].cmd, table[i].command) << "entry " << i;
  }
  EXPECT_EQ(bindShortcut(7, ruvo::CTRL_C, ruvo::CMD_COPY_ALL), 0) << "no such window";
}

// A key press as the keyboard driver posts it, scan code included, so that
// TranslateMessage can make its character.
void postKey(HWND target, WPARAM key) {
  // A key message carries the scan code from bit 16 upwards and the repeat count in the low word.
  // For Tab, scan code 15, the press gets 0x000F0001; the release also sets the two top bits, for
  // a key that was down and is now let go.
  const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), 0)) << 16;
  PostMessageW(target, WM_KEYDOWN, key, scanCode | 1);
  PostMessageW(target, WM_KEYUP, key, scanCode | static_cast<LPARAM>(0xC0000001));
}

TEST_F(Win32Kit, TabTypesInTheEditorAndMovesTheFocusElsewhere) {
  // No control has the focus at first: Tab moves it to the editor.
  SetForegroundWindow(window());
  SetFocus(window());
  postKey(window(), VK_TAB);
  for (const TakenEvent& event : pumpKit()) EXPECT_NE(event.code, EVENT_MENU) << "kept by the kit";
  EXPECT_EQ(GetFocus(), editor());
  // The Tab that moved the focus must be used up by the move and not typed as well.
  EXPECT_EQ(controlText(EDITOR_GADGET), u"");
  // In the editor Tab is typed.
  postKey(editor(), VK_TAB);
  pumpKit();
  EXPECT_EQ(controlText(EDITOR_GADGET), u"\t");
  EXPECT_EQ(GetFocus(), editor());
}

TEST_F(Win32Kit, BoundShortcutIsTakenBeforeTheEditor) {
  bindShortcut(MAIN_WINDOW, 'Q', ruvo::CMD_DATE);  // a key the editor would type
  SetForegroundWindow(window());
  SetFocus(editor());
  postKey(editor(), 'Q');
  const std::vector<TakenEvent> expected = {{EVENT_MENU, ruvo::CMD_DATE}};
  std::vector<TakenEvent> menus;
  // Only menu events are compared, so a report from a gadget does not disturb the result.
  for (const TakenEvent& event : pumpKit())
    if (event.code == EVENT_MENU) menus.push_back(event);
  EXPECT_EQ(menus, expected);
  EXPECT_EQ(controlText(EDITOR_GADGET), u"");
}

TEST_F(Win32Kit, FocusComesBackWhenTheWindowIsActivatedAgain) {
  SetForegroundWindow(window());
  SetActiveWindow(window());
  SetFocus(editor());
  const OwnWindow other = makeOtherWindow(0, L"other");
  // Without this wait, Wine could activate the other window late, after the main window has been
  // activated again, and take the focus away before the last check.
  ASSERT_TRUE(awaitFocusOffer(other.get()));
  SetActiveWindow(other.get());
  pumpKit();
  EXPECT_NE(GetFocus(), editor());
  SetActiveWindow(window());
  pumpKit();
  // No SetFocus was called since the editor lost the focus, so it can only have come back through
  // the activation.
  EXPECT_EQ(GetFocus(), editor());
}

TEST(Win32KitRelease, ReleaseDestroysWindowClassAndFont) {
  ASSERT_NE(initKit(), 0);
  makeWindow(MAIN_WINDOW, 100, 100, 300, 200, u"short-lived", WINDOW_SIZABLE_FRAME);
  HWND window = static_cast<HWND>(nativeWindowHandle(MAIN_WINDOW));
  openFont(TEXT_FONT, u"Comic Sans MS", 15);
  HGDIOBJ font = nativeFontHandle(TEXT_FONT);
  makeEditor(EDITOR_GADGET, 10, 10, 100, 100);
  HWND editor = GetDlgItem(window, EDITOR_GADGET);
  // The close request is sent but never taken with nextEvent, so an event is still queued when
  // releaseKit runs. The last check depends on that.
  SendMessageW(window, WM_CLOSE, 0, 0);
  releaseKit();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(editor));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // Finding no class also shows that the windows went first, as a class cannot be unregistered
  // while a window of it exists.
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"WindowClass_0", &windowClass));
  // GetObjectType returns 0 for a handle that no longer names a GDI object.
  EXPECT_EQ(GetObjectType(font), 0u);
  EXPECT_FALSE(core::eventsWaiting()) << "the close request went with the kit";
}

}  // namespace
}  // namespace kit::win32::testing
