// copyToClipboard and clipboardContents: the clipboard opened with no owner
// and closed again within each call.
#include <cstdint>

#include "kit/core/utf16.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {
namespace {

class OpenClipboardScope {
 public:
  OpenClipboardScope() : open_(OpenClipboard(nullptr) != 0) {}
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

class LockedBlock {
 public:
  explicit LockedBlock(HGLOBAL block)
      : block_(block), units_(static_cast<wchar_t*>(GlobalLock(block))) {}
  ~LockedBlock() {
    if (units_) GlobalUnlock(block_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  wchar_t* units() const { return units_; }

 private:
  HGLOBAL block_;
  wchar_t* units_;
};

struct GlobalFreer {
  void operator()(void* block) const { GlobalFree(block); }
};
using OwnedBlock = std::unique_ptr<void, GlobalFreer>;

// The clipboard item for a text: a moveable block with its units up to the
// first zero and one zero unit, filled and unlocked. Null when no memory can
// be had for it or it cannot be written.
OwnedBlock makeTextBlock(const Text& text) {
  const std::size_t length = core::upToFirstZero(text).size();
  if (length >= SIZE_MAX / sizeof(wchar_t)) return nullptr;
  OwnedBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (length + 1) * sizeof(wchar_t)));
  if (!block) return nullptr;
  LockedBlock locked(block.get());
  if (!locked.units()) return nullptr;
  CopyMemory(locked.units(), text.c_str(), length * sizeof(wchar_t));
  locked.units()[length] = L'\0';
  return block;
}

}  // namespace
}  // namespace kit::win32

namespace kit {

using namespace win32;

int copyToClipboard(const Text& text) {
  // The item is made whole before the clipboard is emptied, so that the
  // clipboard keeps what it held when the item cannot be made.
  OwnedBlock block = makeTextBlock(text);
  if (!block) return 0;
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return 0;
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, block.get())) return 0;
  block.release();  // the clipboard's from here on
  return 1;
}

Text clipboardContents() {
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return {};
  HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
  if (!block) return {};
  LockedBlock locked(block);
  if (!locked.units()) return {};
  // Another program's block may lack its terminator: never read past it.
  const std::size_t capacity = GlobalSize(block) / sizeof(wchar_t);
  const std::u16string_view text =
      core::upToFirstZero({reinterpret_cast<const char16_t*>(locked.units()), capacity});
  return Text(text);
}

}  // namespace kit
