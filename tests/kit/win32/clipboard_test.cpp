// The clipboard: one Unicode-text item in, its text up to the first zero
// unit out.
#include <cstring>
#include <thread>
#include <vector>

#include "tests/kit/win32/win32_fixture.h"

namespace kit::win32::testing {
namespace {

// Puts raw bytes on the clipboard as CF_UNICODETEXT, as another program
// might.
void placeRaw(const void* bytes, std::size_t size) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

TEST(Win32Clipboard, TextMakesTheRoundTrip) {
  const Text texts[] = {u"one line", u"two\r\nlines\r\n", u"ж€😀 and \t tabs", Text(70000, u'x')};
  for (const Text& text : texts) {
    ASSERT_NE(copyToClipboard(text), 0);
    EXPECT_EQ(clipboardContents(), text);
  }
}

TEST(Win32Clipboard, CopyLeavesOneItemWithItsTerminator) {
  // A format of its own: the system would make CF_TEXT up from the new item.
  const UINT otherFormat = RegisterClipboardFormatW(L"RuvoKitTestFormat");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL old = GlobalAlloc(GMEM_MOVEABLE, 4);
  SetClipboardData(otherFormat, old);
  CloseClipboard();
  ASSERT_NE(copyToClipboard(u""), 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(IsClipboardFormatAvailable(otherFormat)) << "the old item is gone";
  HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(GlobalSize(block), 2u);
  EXPECT_EQ(*static_cast<const wchar_t*>(GlobalLock(block)), L'\0');
  GlobalUnlock(block);
  CloseClipboard();
  EXPECT_EQ(clipboardContents(), u"");
}

TEST(Win32Clipboard, ReadingStopsAtTheFirstZero) {
  // A block without its terminator is read to its end (the rule's table is
  // in tests/core); Wine writes a zero over the last unit of such a block,
  // so it cannot be placed here.
  const wchar_t inner[] = L"ab\0cd";
  placeRaw(inner, sizeof(inner));
  EXPECT_EQ(clipboardContents(), u"ab");
}

TEST(Win32Clipboard, NoTextGivesEmptyAndAHeldClipboardRefusesTheCopy) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(clipboardContents(), u"");

  copyToClipboard(u"kept");
  // Another thread holds it, with a window of its own.
  // NOTE: Wine lets OpenClipboard(NULL) succeed while another thread holds
  // the clipboard opened with no window as well; Windows refuses it.
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    OpenClipboard(owner);
    SetEvent(opened);
    WaitForSingleObject(done, INFINITE);
    CloseClipboard();
    DestroyWindow(owner);
  });
  WaitForSingleObject(opened, INFINITE);
  EXPECT_EQ(copyToClipboard(u"refused"), 0);
  SetEvent(done);
  holder.join();
  CloseHandle(opened);
  CloseHandle(done);
  EXPECT_EQ(clipboardContents(), u"kept");
}

// Reserves every free stretch of the address space of at least 1 MB, for as
// long as it lives: no large block can be had then.
class AddressSpaceTaken {
 public:
  AddressSpaceTaken() {
    for (SIZE_T size = SIZE_T{1} << 30; size >= (SIZE_T{1} << 20); size /= 2)
      while (void* taken = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
        reserved_.push_back(taken);
  }
  ~AddressSpaceTaken() {
    for (void* taken : reserved_) VirtualFree(taken, 0, MEM_RELEASE);
  }
  AddressSpaceTaken(const AddressSpaceTaken&) = delete;
  AddressSpaceTaken& operator=(const AddressSpaceTaken&) = delete;

 private:
  std::vector<void*> reserved_;
};

TEST(Win32Clipboard, ACopyWithoutMemoryForTheItemKeepsTheOldContents) {
  ASSERT_NE(copyToClipboard(u"old contents"), 0);
  const Text large(std::size_t{8} << 20, u'x');  // a 16 MB item
  int copied = 1;
  {
    AddressSpaceTaken taken;
    copied = copyToClipboard(large);
  }
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(clipboardContents(), u"old contents");
}

}  // namespace
}  // namespace kit::win32::testing
