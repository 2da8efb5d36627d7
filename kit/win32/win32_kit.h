// The Win32 backend's private state and helpers, shared by its files.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the others need its types.
#include <commctrl.h>
#include <uxtheme.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.h"
#include "kit/core/colour.h"
#include "kit/core/font_size.h"
#include "kit/core/object_tables.h"
#include "kit/core/shortcuts.h"
#include "kit/core/status_fields.h"

namespace kit::win32 {

// ------------------------------------------------------------ owned handles

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct AcceleratorDestroyer {
  void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
};
struct GdiDeleter {
  void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
struct IconDestroyer {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct LibraryFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};

using OwnedWindow = std::unique_ptr<HWND__, WindowDestroyer>;
using OwnedMenu = std::unique_ptr<HMENU__, MenuDestroyer>;
using OwnedAccelerators = std::unique_ptr<HACCEL__, AcceleratorDestroyer>;
using OwnedBrush = std::unique_ptr<HBRUSH__, GdiDeleter>;
using OwnedFont = std::unique_ptr<HFONT__, GdiDeleter>;
using OwnedIcon = std::unique_ptr<HICON__, IconDestroyer>;
using OwnedLibrary = std::unique_ptr<HINSTANCE__, LibraryFreer>;

// ------------------------------------------------------------------ objects

struct WindowRecord {
  int number = 0;
  std::wstring className;
  core::ShortcutTable shortcuts;
  OwnedAccelerators accelerators;
  core::BackgroundColour background;
  OwnedBrush brush;            // null while the background is the system's
  HWND focusMemory = nullptr;  // the control that had the focus at deactivation
  OwnedWindow handle;          // last member: destroyed first
  ~WindowRecord();
};

struct MenuBarRecord {
  HWND window = nullptr;
  HMENU dropDown = nullptr;  // owned by the bar once appended
  OwnedMenu bar;
  ~MenuBarRecord();
};

struct StatusBarRecord {
  HWND parent = nullptr;
  core::StatusFields fields;
  SIZE lastClientSize{-1, -1};
  OwnedWindow handle;
};

struct EditorRecord {
  int number = 0;
  HGDIOBJ font = nullptr;  // the last one set, for a control made anew
  OwnedWindow handle;
  ~EditorRecord();
};

struct FontRecord {
  OwnedFont handle;
};

// The theme functions the editor's border needs, looked up at run time so
// the exe also starts where uxtheme.dll is missing.
struct ThemeApi {
  OwnedLibrary library;
  decltype(&::IsAppThemed) isAppThemed = nullptr;
  decltype(&::OpenThemeData) openThemeData = nullptr;
  decltype(&::CloseThemeData) closeThemeData = nullptr;
  decltype(&::DrawThemeBackground) drawThemeBackground = nullptr;
  decltype(&::GetThemeBackgroundContentRect) getThemeBackgroundContentRect = nullptr;
  bool complete() const {
    return isAppThemed && openThemeData && closeThemeData && drawThemeBackground &&
           getThemeBackgroundContentRect;
  }
};

struct KitState
    : core::ObjectTables<WindowRecord, MenuBarRecord, StatusBarRecord, EditorRecord, FontRecord> {
  int logicalDpiY = core::STANDARD_DPI;
  OwnedIcon icon;

  // The compositor question is asked once; -1 until then.
  int compositionEnabled = -1;
  OwnedLibrary dwmLibrary;

  // The rich edit library, loaded with the first editor.
  bool richEditTried = false;
  OwnedLibrary richEditLibrary;
  const wchar_t* richEditClass = nullptr;
  ThemeApi theme;
  bool visualStyles = false;
  HTHEME editTheme = nullptr;  // shared by every editor; closed first at release

  // Set while the kit itself changes an editor, so its notifications are
  // dropped instead of queued.
  bool suppressEditorEvents = false;

  // Set while an InputHold lives: the windows show the wait cursor.
  bool inputHeld = false;
};

KitState& state();

// ------------------------------------------------------------------ helpers

inline const wchar_t* wide(const Text& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline Text fromWide(const wchar_t* units, std::size_t count) {
  return Text(reinterpret_cast<const char16_t*>(units), count);
}

WindowRecord* findWindow(HWND handle);

// Wine's differences, each answered in wine_workarounds.cpp: whether this is
// Wine at all; whether the
// activation context gives the common controls 6 that DllGetVersion denies;
// whether a text fits the memory that Wine's rich edit would take for it
// (always, away from Wine); whether a text is long enough that Wine's rich
// edit should take it a part at a time (never, away from Wine), and where
// the part from `from` ends; whether emptying a control would take Wine
// long enough that a new control is the better way (never, away from Wine).
bool onWine();
bool wineCommonControlsSixInUse();
bool wineHasRoomFor(const Text& text);
bool wineTakesInParts(std::u16string_view text);
std::size_t wineNextPartEnd(std::u16string_view text, std::size_t from);
bool wineEmptiesSlowly(HWND control);

// The themed frame around an editor control (editor_frame.cpp): the theme
// functions and whether visual styles are in use, loaded with the first
// editor; a control framed, and its own procedure given back before it goes.
void loadEditorTheme();
void frameEditor(HWND control);
void unframeEditor(HWND control);

// Window procedure pieces kept by their own files.
void relayStatusBars(HWND parent, int clientWidth, int clientHeight);
void rebuildAccelerators(WindowRecord& window);
bool editorNotification(HWND parent, WPARAM wParam, LPARAM lParam);

// Ownership and modality of a message box or file dialog: picks the owner
// and, for its lifetime, disables the program's other visible top-level
// windows on this thread and takes away their topmost state.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  HWND owner() const { return owner_; }

 private:
  struct Changed {
    HWND window;
    bool disabled;
    bool wasTopmost;
  };
  static BOOL CALLBACK visit(HWND window, LPARAM self);
  HWND owner_ = nullptr;
  std::vector<Changed> changed_;
};

// For work that keeps the program's one thread for seconds: while it
// lives, the program's windows show the wait cursor, and each answer()
// handles what has come for them (paints, the window manager's questions
// and requests, messages that other programs send) and drops their keys and
// clicks unseen. Windows stay enabled and keep the focus, so that the
// window manager goes on giving them the focus as it would.
class InputHold {
 public:
  InputHold();
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;
  void answer();

 private:
  HCURSOR cursor_;
  bool wasHeld_;
};

}  // namespace kit::win32
