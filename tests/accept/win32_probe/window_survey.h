// The probe's commands; each returns its answer as one line of JSON.
#pragma once

#include <windows.h>

#include <string>

namespace probe {

// The program's main window, found by its class.
HWND findMainWindow();

// Main window: caption, rectangle, enabled state, X window, editor, focus.
std::string describeMain();
// The program's other visible top-level windows: message boxes, file
// dialogs, open drop-down menus.
std::string describeWindows();
// The menu bar with headings, items and their screen rectangles.
std::string describeMenus();
// Waits up to timeoutMs until the program has taken from its queue all
// input before this call (see agent.cpp).
std::string inputTaken(DWORD timeoutMs);
// The editor's whole text, as WM_GETTEXT gives it, and its length alone.
std::string editorText();
std::string editorTextLength();

// Types each code unit as a Unicode key stroke (SendInput).
std::string typeUnicode(const std::wstring& text);
// The Windows clipboard.
std::string clipboardText();
std::string setClipboardText(const std::wstring& text);
std::string setClipboardPicture();
// The close request that another program sends (taskkill without /f).
std::string postClose();

}  // namespace probe
