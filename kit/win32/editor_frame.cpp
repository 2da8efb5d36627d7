// The current theme's edit frame around the editor controls when visual
// styles are in use: rich edit draws a plain sunken edge of its own, so the
// kit subclasses each control to size and paint the themed frame instead.
#include "kit/win32/win32_kit.h"
// After windows.h, which they need.
#include <shlwapi.h>
#include <vssym32.h>

namespace kit::win32 {
namespace {

// Each control keeps, as a property of its own, the procedure that the frame
// code passes its messages on to: two controls live side by side while a
// text goes in, and what subclassed each one before the kit did may differ.
constexpr wchar_t ORIGINAL_PROC_PROPERTY[] = L"RuvoEditorProc";

WNDPROC originalProc(HWND control) {
  return reinterpret_cast<WNDPROC>(
      reinterpret_cast<LONG_PTR>(GetPropW(control, ORIGINAL_PROC_PROPERTY)));
}

template <typename Function>
Function lookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool commonControlsSixInUse() {
  HMODULE commonControls = GetModuleHandleW(L"comctl32.dll");
  if (!commonControls) return false;
  auto getVersion = lookUp<DLLGETVERSIONPROC>(commonControls, "DllGetVersion");
  DLLVERSIONINFO version{};
  version.cbSize = sizeof(version);
  if (getVersion && SUCCEEDED(getVersion(&version)) && version.dwMajorVersion >= 6) return true;
  return wineCommonControlsSixInUse();
}

int frameState(HWND editor) {
  if (!IsWindowEnabled(editor)) return ETS_DISABLED;
  if (GetWindowLongW(editor, GWL_STYLE) & ES_READONLY) return ETS_READONLY;
  return ETS_NORMAL;
}

// The text area: 1 pixel inside the theme's content rectangle of `outer`.
bool textArea(HWND editor, HDC dc, const RECT& outer, RECT& area) {
  KitState& kit = state();
  if (!kit.editTheme) return false;
  if (FAILED(kit.theme.getThemeBackgroundContentRect(kit.editTheme, dc, EP_EDITTEXT,
                                                     frameState(editor), &outer, &area)))
    return false;
  InflateRect(&area, -1, -1);
  return true;
}

void paintFrame(HWND editor) {
  KitState& kit = state();
  HDC dc = GetWindowDC(editor);
  if (!dc) return;
  RECT outer;
  GetWindowRect(editor, &outer);
  OffsetRect(&outer, -outer.left, -outer.top);
  RECT inner;
  if (textArea(editor, dc, outer, inner)) {
    // The scroll bars inside the frame are the control's own.
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    kit.theme.drawThemeBackground(kit.editTheme, dc, EP_EDITTEXT, frameState(editor), &outer,
                                  nullptr);
  }
  ReleaseDC(editor, dc);
}

LRESULT CALLBACK themedEditorProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC original = originalProc(handle);
  if (!original) return DefWindowProcW(handle, message, wParam, lParam);
  switch (message) {
    case WM_NCCALCSIZE: {
      // Shrink the proposed rectangle by the frame; the control then takes
      // its scroll bars from what is left.
      RECT* proposed = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                              : reinterpret_cast<RECT*>(lParam);
      RECT area;
      if (textArea(handle, nullptr, *proposed, area)) *proposed = area;
      return CallWindowProcW(original, handle, message, wParam, lParam);
    }
    case WM_NCPAINT: {
      const LRESULT result = CallWindowProcW(original, handle, message, wParam, lParam);
      paintFrame(handle);
      return result;
    }
    case WM_ENABLE: {
      const LRESULT result = CallWindowProcW(original, handle, message, wParam, lParam);
      RedrawWindow(handle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return result;
    }
    case WM_THEMECHANGED: {
      KitState& kit = state();
      if (kit.editTheme) kit.theme.closeThemeData(kit.editTheme);
      kit.editTheme = kit.theme.isAppThemed() ? kit.theme.openThemeData(handle, L"edit") : nullptr;
      const LRESULT result = CallWindowProcW(original, handle, message, wParam, lParam);
      SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return result;
    }
    default:
      return CallWindowProcW(original, handle, message, wParam, lParam);
  }
}

}  // namespace

void loadEditorTheme() {
  KitState& kit = state();
  ThemeApi& theme = kit.theme;
  theme.library.reset(LoadLibraryW(L"uxtheme.dll"));
  if (HMODULE library = theme.library.get()) {
    theme.isAppThemed = lookUp<decltype(theme.isAppThemed)>(library, "IsAppThemed");
    theme.openThemeData = lookUp<decltype(theme.openThemeData)>(library, "OpenThemeData");
    theme.closeThemeData = lookUp<decltype(theme.closeThemeData)>(library, "CloseThemeData");
    theme.drawThemeBackground =
        lookUp<decltype(theme.drawThemeBackground)>(library, "DrawThemeBackground");
    theme.getThemeBackgroundContentRect = lookUp<decltype(theme.getThemeBackgroundContentRect)>(
        library, "GetThemeBackgroundContentRect");
  }
  kit.visualStyles = theme.complete() && commonControlsSixInUse() && theme.isAppThemed();
}

void frameEditor(HWND control) {
  KitState& kit = state();
  if (!kit.editTheme) kit.editTheme = kit.theme.openThemeData(control, L"edit");
  SetPropW(control, ORIGINAL_PROC_PROPERTY,
           reinterpret_cast<HANDLE>(GetWindowLongPtrW(control, GWLP_WNDPROC)));
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(themedEditorProc));
}

void unframeEditor(HWND control) {
  if (const WNDPROC original = originalProc(control))
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  RemovePropW(control, ORIGINAL_PROC_PROPERTY);
}

}  // namespace kit::win32
