// Typing characters that have no key, and the Windows clipboard.
//
// The driver reads and sets the clipboard here rather than through the X
// selection: NOTE: Wine's X11 driver turns CR LF into LF when it hands text
// to the X selection, so only the Windows side shows the text as the
// program put it.
#include <cstring>
#include <vector>

#include "json_writer.h"
#include "window_survey.h"

namespace probe {
namespace {

std::string result(bool ok) {
  Json json;
  json.begin().key("ok").boolean(ok).end();
  return json.str();
}

// Another program may hold the clipboard for a moment, which a loaded
// machine draws out; the driver waits 20 s for the probe's answer.
constexpr DWORD CLIPBOARD_TIMEOUT_MS = 15000;

bool openClipboard() {
  const DWORD start = GetTickCount();
  while (!OpenClipboard(nullptr)) {
    if (GetTickCount() - start > CLIPBOARD_TIMEOUT_MS) return false;
    Sleep(50);
  }
  return true;
}

struct ClipboardCloser {
  ~ClipboardCloser() { CloseClipboard(); }
};

bool placeBlock(UINT format, const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return false;
  void* target = GlobalLock(block);
  if (!target) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(block);
  if (SetClipboardData(format, block)) return true;
  GlobalFree(block);
  return false;
}

}  // namespace

std::string typeUnicode(const std::wstring& text) {
  std::vector<INPUT> strokes;
  for (wchar_t unit : text) {
    INPUT stroke{};
    stroke.type = INPUT_KEYBOARD;
    stroke.ki.wScan = unit;
    stroke.ki.dwFlags = KEYEVENTF_UNICODE;
    strokes.push_back(stroke);
    stroke.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    strokes.push_back(stroke);
  }
  const UINT sent =
      strokes.empty() ? 0
                      : SendInput(static_cast<UINT>(strokes.size()), strokes.data(), sizeof(INPUT));
  return result(sent == strokes.size());
}

std::string clipboardText() {
  Json json;
  json.begin();
  if (!openClipboard()) {
    json.key("error").text("cannot open the clipboard").end();
    return json.str();
  }
  ClipboardCloser closer;
  json.key("formats").beginList();
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
    json.number(format);
  json.endList();
  HANDLE item = GetClipboardData(CF_UNICODETEXT);
  const auto* units = item ? static_cast<const wchar_t*>(GlobalLock(item)) : nullptr;
  if (units) {
    const std::size_t bytes = GlobalSize(item);
    std::size_t length = 0;
    while (length < bytes / sizeof(wchar_t) && units[length]) ++length;
    json.key("text").text(units, length);
    json.key("bytes").number(static_cast<long long>(bytes));
    GlobalUnlock(item);
  } else {
    json.key("text").null();
  }
  json.end();
  return json.str();
}

std::string setClipboardText(const std::wstring& text) {
  if (!openClipboard()) return result(false);
  ClipboardCloser closer;
  EmptyClipboard();
  return result(placeBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
}

// One white pixel as a device-independent bitmap: an item that is not text.
std::string setClipboardPicture() {
  if (!openClipboard()) return result(false);
  ClipboardCloser closer;
  EmptyClipboard();
  struct {
    BITMAPINFOHEADER header;
    BYTE pixel[4];
  } picture{};
  picture.header.biSize = sizeof(BITMAPINFOHEADER);
  picture.header.biWidth = 1;
  picture.header.biHeight = 1;
  picture.header.biPlanes = 1;
  picture.header.biBitCount = 24;
  picture.header.biCompression = BI_RGB;
  picture.pixel[0] = picture.pixel[1] = picture.pixel[2] = 0xFF;
  return result(placeBlock(CF_DIB, &picture, sizeof(picture)));
}

}  // namespace probe
