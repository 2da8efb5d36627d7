// What the Win32 backend does differently under Wine, whose controls differ
// from Windows' in ways that the kit must work around. Away from Wine each
// of these answers that there is nothing to do, so the rest of the backend
// reads as the Windows path.
#include "kit/core/line_breaks.h"
#include "kit/core/utf16.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {

bool onWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

namespace {

// NOTE: Wine's rich edit holds about 2.4 KB of memory per line of its text
// (1.7 KB for an empty one: the paragraph, its runs and row, each run's
// shaping buffers) and 32 bytes per character (glyphs, advances, clusters
// and the text), and when an allocation fails it ends the process. A
// megabyte of empty lines takes 850 MB.
constexpr DWORDLONG WINE_BYTES_PER_LINE = 3072;
constexpr DWORDLONG WINE_BYTES_PER_UNIT = 48;

// NOTE: Wine's rich edit deletes a text one paragraph at a time and finds
// each one by walking from the first, so emptying a text of many lines
// takes time by the square of their number: 30 s for 1 MB of short lines,
// most of an hour for 10 MB. Destroying the control frees them in one pass.
constexpr LRESULT LINES_WORTH_A_NEW_CONTROL = 2000;

// NOTE: Wine's rich edit lays out every paragraph as it takes it in, and
// the window answers nothing meanwhile: one WM_SETTEXT of 10 MB of ordinary
// lines takes 10 s. The same lines a part at a time, each added at the end,
// take 6 s in all; a part of 64 K units or 4 K lines takes about 30 ms
// (bench/win32_editor_bench.cpp). Adding to a paragraph lays all of it out
// again, so a part is whole lines.
constexpr std::size_t WINE_PART_UNITS = 65536;
constexpr std::size_t WINE_PART_LINES = 4096;

}  // namespace

// HACK: Wine's common controls 6 answer DllGetVersion, and carry a version
// record, of 5.81. What tells is that the manifest's activation context
// redirects comctl32.dll to the side-by-side library.
bool wineCommonControlsSixInUse() {
  ACTCTX_SECTION_KEYED_DATA redirection{};
  redirection.cbSize = sizeof(redirection);
  return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                  L"comctl32.dll", &redirection) != 0;
}

// HACK: on Wine, a text that would need more than the address space left is
// refused before the control sees it. Elsewhere the control's own failure is
// left to it. Counted up to the first zero unit, where the control's copy
// ends.
bool wineHasRoomFor(const Text& text) {
  if (!onWine()) return true;
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  if (!GlobalMemoryStatusEx(&memory)) return true;
  const std::u16string_view shown = core::upToFirstZero(text);
  const DWORDLONG units = shown.size();
  const DWORDLONG lines = core::lineCount(shown);
  return units * WINE_BYTES_PER_UNIT + lines * WINE_BYTES_PER_LINE < memory.ullAvailVirtual;
}

// HACK: on Wine, a text of more than one part goes into the control a part
// at a time, with the windows answering in between (editor.cpp).
bool wineTakesInParts(std::u16string_view text) {
  return onWine() && wineNextPartEnd(text, 0) < text.size();
}

std::size_t wineNextPartEnd(std::u16string_view text, std::size_t from) {
  return core::partEnd(text, from, WINE_PART_UNITS, WINE_PART_LINES);
}

// HACK: on Wine, a control that holds more lines than that is worth is
// emptied by replacing it with a new one (editor.cpp).
bool wineEmptiesSlowly(HWND control) {
  return onWine() && SendMessageW(control, EM_GETLINECOUNT, 0, 0) > LINES_WORTH_A_NEW_CONTROL;
}

}  // namespace kit::win32
