// attachStatusBar, addStatusField, setStatusFieldText, and the bar's layout
// on every resize of its window.
#include "kit/win32/win32_kit.h"

namespace kit::win32 {
namespace {

constexpr int STATUS_BAR_ID_BASE = 0xE000;  // clear of the program's control numbers

// The fields' right edges. While the window is not maximized, the fields
// stay clear of the sizing grip's stretch, as wide as the bar is high less 3.
void setParts(StatusBarRecord& bar, int clientWidth) {
  std::vector<int> edges = bar.fields.rightEdges();
  RECT barArea{};
  GetWindowRect(bar.handle.get(), &barArea);
  const int grip = IsZoomed(bar.parent) ? 0 : (barArea.bottom - barArea.top) - 3;
  const int limit = clientWidth - grip;
  for (int& edge : edges)
    if (limit > 0 && edge > limit) edge = limit;
  SendMessageW(bar.handle.get(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void layOut(StatusBarRecord& bar, int clientWidth, int clientHeight) {
  bar.lastClientSize = {clientWidth, clientHeight};
  // The bar docks itself at its parent's bottom edge when told of a resize.
  SendMessageW(bar.handle.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
  setParts(bar, clientWidth);
  RedrawWindow(bar.handle.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

}  // namespace

void relayStatusBars(HWND parent, int clientWidth, int clientHeight) {
  state().statusBars.forEach([&](int, StatusBarRecord& bar) {
    if (bar.parent != parent) return;
    if (bar.lastClientSize.cx == clientWidth && bar.lastClientSize.cy == clientHeight) return;
    layOut(bar, clientWidth, clientHeight);
  });
}

}  // namespace kit::win32

namespace kit {

using namespace win32;

NativeHandle attachStatusBar(int statusBar, NativeHandle window) {
  KitState& kit = state();
  HWND parent = static_cast<HWND>(window);
  if (!IsWindow(parent)) return nullptr;
  HWND handle = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, L"", parent,
                                    static_cast<UINT>(STATUS_BAR_ID_BASE + statusBar));
  if (!handle) return nullptr;
  auto made = std::make_unique<StatusBarRecord>();
  made->handle.reset(handle);
  made->parent = parent;
  StatusBarRecord& bar = kit.statusBars.put(statusBar, std::move(made));
  // The system's bar grows from there as its font needs.
  SendMessageW(handle, SB_SETMINHEIGHT, core::MIN_STATUS_DRAWING_HEIGHT, 0);
  RECT client;
  GetClientRect(parent, &client);
  layOut(bar, client.right, client.bottom);
  kit.makeStatusBarCurrent(statusBar);
  return handle;
}

int addStatusField(int width) {
  StatusBarRecord* bar = state().currentStatusBar();
  if (!bar || !bar->fields.append(width)) return 0;
  RECT client;
  GetClientRect(bar->parent, &client);
  setParts(*bar, client.right);
  return 1;
}

void setStatusFieldText(int statusBar, int field, const Text& text) {
  StatusBarRecord* bar = state().statusBars.find(statusBar);
  if (!bar || !bar->fields.has(field)) return;
  SendMessageW(bar->handle.get(), SB_SETTEXTW, static_cast<WPARAM>(field),
               reinterpret_cast<LPARAM>(wide(text)));
}

}  // namespace kit
