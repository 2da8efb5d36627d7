// copyToClipboard and clipboardContents: the clipboard opened with no owner
// and closed again within each call.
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

}  // namespace
}  // namespace kit::win32

namespace kit {

using namespace win32;

int copyToClipboard(const Text& text) {
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return 0;
  const std::size_t length = Text::traits_type::length(text.c_str());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (length + 1) * sizeof(wchar_t));
  if (!block) return 0;
  EmptyClipboard();
  {
    LockedBlock locked(block);
    if (!locked.units()) {
      GlobalFree(block);
      return 0;
    }
    CopyMemory(locked.units(), text.c_str(), length * sizeof(wchar_t));
    locked.units()[length] = L'\0';
  }
  // Once accepted, the block is the clipboard's.
  if (!SetClipboardData(CF_UNICODETEXT, block)) {
    GlobalFree(block);
    return 0;
  }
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
  std::size_t length = 0;
  while (length < capacity && locked.units()[length] != L'\0') ++length;
  return fromWide(locked.units(), length);
}

}  // namespace kit
