// showMessage, and the ownership and modality that message boxes and file
// dialogs share.
#include "kit/win32/win32_kit.h"

namespace kit::win32 {

ModalScope::ModalScope() {
  // This runs before the enumeration because visit compares each window with owner_ and leaves
  // that one alone; MessageBoxW disables its owner itself.
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  if (foreground) GetWindowThreadProcessId(foreground, &process);
  // With no foreground window, process stays 0 and matches no id here, so owner_ is null, as it is
  // when another program is in front.
  owner_ = process == GetCurrentProcessId() ? foreground : nullptr;
  EnumThreadWindows(GetCurrentThreadId(), visit, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK ModalScope::visit(HWND window, LPARAM self) {
  auto* scope = reinterpret_cast<ModalScope*>(self);
  if (window == scope->owner_ || !IsWindowVisible(window)) return TRUE;
  Changed change{window, false, false};
  // Only a window found enabled is recorded as disabled, so the destructor leaves disabled
  // whatever was so before, for instance by an outer ModalScope.
  if (IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    change.disabled = true;
  }
  if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) {
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    change.wasTopmost = true;
  }
  if (change.disabled || change.wasTopmost) scope->changed_.push_back(change);
  return TRUE;
}

ModalScope::~ModalScope() {
  for (const Changed& change : changed_) {
    // The dialog's message loop may have let a recorded window be destroyed meanwhile.
    if (!IsWindow(change.window)) continue;
    if (change.disabled) EnableWindow(change.window, TRUE);
    if (change.wasTopmost)
      SetWindowPos(change.window, HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

}  // namespace kit::win32

namespace kit {

using namespace win32;

// The kit's flags and result are the system's own.
static_assert(MESSAGE_OK == MB_OK && MESSAGE_OK_CHOSEN == IDOK);

int showMessage(const Text& title, const Text& text, int flags) {
  ModalScope modal;
  return MessageBoxW(modal.owner(), wide(text), wide(title), static_cast<UINT>(flags));
}

}  // namespace kit
