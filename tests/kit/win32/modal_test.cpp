// Message boxes and file dialogs: owned by the program's foreground window,
// the program's other windows disabled and brought down from topmost while
// they are up. A helper thread looks at them and closes them.
#include <string>
#include <thread>

#include "tests/kit/win32/win32_fixture.h"
// After windows.h, which they need.
#include <commdlg.h>
#include <dlgs.h>

namespace kit::win32::testing {
namespace {

struct Seen {
  bool found = false;
  HWND owner = nullptr;
  bool otherEnabled = true;
  bool otherTopmost = true;
  bool mainEnabled = true;
  std::wstring nameBox;
  std::wstring text;
};

// Waits for a top-level dialog with that title on the test's thread, notes
// what it sees, then presses a button.
std::thread watchDialog(const wchar_t* title, HWND main, HWND other, int button, Seen& seen) {
  return std::thread([=, &seen] {
    HWND dialog = nullptr;
    // Shown once its start-up (WM_INITDIALOG) has filled it in.
    const bool up = waitFor(
        [&] {
          dialog = FindWindowW(L"#32770", title);
          return dialog && IsWindowVisible(dialog);
        },
        "the dialog to show");
    if (!up) return;
    seen.found = true;
    seen.owner = GetWindow(dialog, GW_OWNER);
    seen.otherEnabled = IsWindowEnabled(other);
    seen.otherTopmost = GetWindowLongW(other, GWL_EXSTYLE) & WS_EX_TOPMOST;
    seen.mainEnabled = IsWindowEnabled(main);
    wchar_t text[512] = {};
    // The message box's text is its static control 0xFFFF.
    GetDlgItemTextW(dialog, 0xFFFF, text, 512);
    seen.text = text;
    // The Explorer dialog's name box: the edit of combo box cmb13 (or edt1).
    HWND name = GetDlgItem(dialog, cmb13);
    if (!name) name = GetDlgItem(dialog, edt1);
    if (name) {
      GetWindowTextW(name, text, 512);
      seen.nameBox = text;
    }
    PostMessageW(dialog, WM_COMMAND, button, 0);
  });
}

class Win32Modal : public Win32Kit {
 protected:
  void SetUp() override {
    Win32Kit::SetUp();
    other_ = makeOtherWindow(WS_EX_TOPMOST, L"another window of ours");
    ASSERT_TRUE(awaitFocusOffer(other_.get()));
    ASSERT_TRUE(bringToFront(window(), pumpKit));
    SetActiveWindow(window());
    SetFocus(editor());
    pumpKit();
  }
  void expectRestored() {
    EXPECT_TRUE(IsWindowEnabled(other_.get()));
    EXPECT_TRUE(GetWindowLongW(other_.get(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowEnabled(window()));
  }
  OwnWindow other_{nullptr, &DestroyWindow};
};

TEST_F(Win32Modal, MessageBoxIsOwnedAndModal) {
  ASSERT_EQ(GetForegroundWindow(), window());
  Seen seen;
  std::thread watcher = watchDialog(L"Help", window(), other_.get(), IDOK, seen);
  const int pressed = showMessage(u"Help", u"the help text ", 0);
  watcher.join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.owner, window());
  EXPECT_EQ(seen.text, L"the help text ");
  EXPECT_FALSE(seen.mainEnabled) << "the owner is disabled by the box itself";
  EXPECT_FALSE(seen.otherEnabled);
  EXPECT_FALSE(seen.otherTopmost);
  EXPECT_EQ(pressed, IDOK);
  expectRestored();
  pumpKit();
  EXPECT_EQ(GetFocus(), editor()) << "typing continues in the editor";
}

TEST_F(Win32Modal, SaveDialogProposesTheNameAndCancelGivesEmpty) {
  Seen seen;
  std::thread watcher =
      watchDialog(L"Please choose file to save", window(), other_.get(), IDCANCEL, seen);
  const Text chosen = askSavePath(u"Please choose file to save", u"desktop:\\nonamed.txt",
                                  u"All files (*.*)|*.*", 0);
  watcher.join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(chosen, u"");
  EXPECT_EQ(seen.owner, window());
  EXPECT_EQ(seen.nameBox, L"nonamed.txt");
  EXPECT_FALSE(seen.otherEnabled);
  expectRestored();
}

TEST_F(Win32Modal, OpenDialogStartsWithAnEmptyName) {
  Seen seen;
  std::thread watcher =
      watchDialog(L"Choose the movie to play", window(), other_.get(), IDCANCEL, seen);
  const Text chosen = askOpenPath(u"Choose the movie to play", u"", u"All files (*.*)|*.*", 0);
  watcher.join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(chosen, u"");
  EXPECT_EQ(seen.owner, window());
  EXPECT_EQ(seen.nameBox, L"");
  expectRestored();
}

}  // namespace
}  // namespace kit::win32::testing
