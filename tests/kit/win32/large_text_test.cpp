// The editor with a text that takes its control seconds (Wine's rich edit
// with megabytes): the window goes on answering meanwhile.
#include <atomic>
#include <optional>
#include <thread>

#include "kit/core/line_breaks.h"
#include "tests/kit/editor_contract.h"
#include "tests/kit/win32/win32_fixture.h"

namespace kit::win32::testing {
namespace {

// What the test's thread sends the main window, as the window manager or
// another program would, while the text goes in.
const UINT QUESTION = RegisterWindowMessageW(L"RuvoTestQuestion");

// What the window showed when it answered a question while the text was
// going in, seen on its own thread by a hook of the messages sent to it.
struct WhileFilling {
  bool answered = false;
  bool waitCursor = false;
  HWND foundEditor = nullptr;  // as other programs find it
  std::optional<Text> shownText;
  bool painted = false;
  bool typedInto = false;
};

// Set around the setControlText under test, on the main thread.
bool filling = false;
WhileFilling seen;
HWND shownEditor = nullptr;
WNDPROC editorProc = nullptr;

LRESULT CALLBACK watchSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == QUESTION && filling && !seen.answered) {
    seen.answered = true;
    seen.waitCursor = GetCursor() == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    seen.foundEditor = GetDlgItem(sent->hwnd, EDITOR_GADGET);
    seen.shownText = controlText(EDITOR_GADGET);
    // A key for the editor that is shown, which must go nowhere.
    PostMessageW(shownEditor, WM_CHAR, L'x', 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK watchEditor(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && filling) seen.painted = true;
  if (message == WM_CHAR && filling) seen.typedInto = true;
  return CallWindowProcW(editorProc, control, message, wParam, lParam);
}

// A text as Open would bring it, with every form of line break, lines of
// many scripts and a piece in more than one code unit, long enough that
// Wine's control takes it in many parts.
Text largeText() {
  return editor_contract::repeated(
      u"one line of a large text\r\na lone LF\na lone CR\r\ttab, \u0436\u20AC "
      u"\U0001F600\r\n\r\n",
      10000);
}

// Under Wine the text goes in a part at a time: between parts the window
// paints, answers a message another thread sends it and shows the wait
// cursor, and takes no input, while the editor still shows the old text;
// then the text is all there, from the start, with the focus in it.
TEST_F(Win32Kit, ALargeTextGoesInWithTheWindowAnswering) {
  const Text large = largeText();
  if (!wineTakesInParts(large)) GTEST_SKIP() << "the control takes the text in one go here";
  ASSERT_NE(setControlText(EDITOR_GADGET, u"the old text"), 0);
  shownEditor = editor();
  SetFocus(shownEditor);
  pumpKit();
  InvalidateRect(shownEditor, nullptr, TRUE);
  editorProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(shownEditor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchEditor)));
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchSent, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);

  std::atomic<bool> stop = false;
  std::atomic<bool> stopped = false;
  std::thread asker([&stop, &stopped, main = window()] {
    while (!stop) {
      DWORD_PTR result = 0;
      SendMessageTimeoutW(main, QUESTION, 0, 0, SMTO_NORMAL,
                          static_cast<UINT>(WAIT_LIMIT_MILLISECONDS), &result);
    }
    stopped = true;
  });
  // Its first question is waiting before the text goes in.
  ASSERT_TRUE(waitFor([] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; },
                      "the other thread's question"));
  seen = {};
  filling = true;
  const int taken = setControlText(EDITOR_GADGET, large);
  filling = false;
  stop = true;
  // The last question is answered here.
  EXPECT_TRUE(waitFor(
      [&] {
        pumpKit();
        return stopped.load();
      },
      "the asking thread to end"));
  asker.join();
  UnhookWindowsHookEx(hook);

  EXPECT_NE(taken, 0);
  EXPECT_TRUE(seen.answered) << "no question answered while the text went in";
  EXPECT_TRUE(seen.waitCursor);
  EXPECT_EQ(seen.foundEditor, shownEditor) << "the editor's number named another control";
  EXPECT_EQ(seen.shownText, u"the old text") << "the editor showed more than the old text";
  EXPECT_TRUE(seen.painted) << "the editor was not painted while the text went in";
  EXPECT_FALSE(seen.typedInto) << "a key reached the editor while the text went in";

  EXPECT_EQ(controlText(EDITOR_GADGET), core::withCrLfBreaks(large));
  EXPECT_NE(editor(), shownEditor);
  EXPECT_EQ(GetFocus(), editor());
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  EXPECT_EQ(SendMessageW(editor(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_FALSE(SendMessageW(editor(), EM_CANUNDO, 0, 0));
  EXPECT_TRUE(pumpKit().empty()) << "setting queues no event";
}

}  // namespace
}  // namespace kit::win32::testing
