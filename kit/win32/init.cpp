// initKit and the release steps: the kit's start-up readings and the
// objects it lets go of.
#include "kit/backend.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {

KitState& state() {
  static KitState kit;
  return kit;
}

namespace {

int readLogicalDpiY() {
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return core::STANDARD_DPI;
  const int dots = GetDeviceCaps(display, LOGPIXELSY);
  DeleteDC(display);
  return dots > 0 ? dots : core::STANDARD_DPI;
}

}  // namespace

}  // namespace kit::win32

namespace kit {

using namespace win32;

int initKit() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  KitState& kit = state();
  kit.logicalDpiY = readLogicalDpiY();
  // NOTE: LoadIconW gives null while the exe carries no icon group 1; the
  // class then shows the system's default application icon.
  kit.icon.reset(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
  return 1;
}

}  // namespace kit

namespace kit::backend {

void releaseSharedResources() {
  win32::KitState& kit = win32::state();
  if (kit.editTheme && kit.theme.closeThemeData) kit.theme.closeThemeData(kit.editTheme);
  kit.editTheme = nullptr;
}

void releaseWindows() {
  win32::KitState& kit = win32::state();
  kit.releaseWindows();
  // NOTE: LoadIconW hands out a shared icon that the system would free with
  // the module; destroying it once no class uses it is harmless.
  kit.icon.reset();
}

void releaseFonts() { win32::state().releaseFonts(); }

void releaseState() { win32::state() = win32::KitState{}; }

}  // namespace kit::backend
