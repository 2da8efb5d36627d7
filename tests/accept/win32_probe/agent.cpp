// The probe's agent, loaded into the program's process. It reads the main
// window's menu bar and the screen rectangles of its headings and items.
//
// NOTE: Wine keeps menus in the memory of the process that made them: from
// another process GetMenuItemCount gives -1 and GetMenuStringW and
// GetMenuItemRect fail, although GetMenu returns the handle.
// HACK: the probe loads this DLL into the program (CreateRemoteThread with
// LoadLibraryW) and runs agentMenus there on a thread of its own; it only
// reads, so the program sees nothing of it.
#include <string>

#include "agent_block.h"
#include "json_writer.h"

namespace {

std::wstring menuText(HMENU menu, int position) {
  wchar_t text[256] = {};
  const int length = GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return std::wstring(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// A rectangle in screen coordinates; for a drop-down it is only meaningful
// while the drop-down is shown, which the probe judges from the open menu
// windows.
void itemRect(probe::Json& json, HWND window, HMENU menu, int position) {
  RECT area{};
  const bool ok = GetMenuItemRect(window, menu, static_cast<UINT>(position), &area) != FALSE;
  json.key("rect_ok").boolean(ok);
  json.key("rect").rect(area);
}

void describe(probe::Json& json, HWND window) {
  HMENU bar = GetMenu(window);
  const int headings = bar ? GetMenuItemCount(bar) : -1;
  json.begin();
  json.key("menu").boolean(bar != nullptr);
  json.key("headings").beginList();
  for (int h = 0; h < headings; ++h) {
    json.begin();
    json.key("text").text(menuText(bar, h));
    itemRect(json, window, bar, h);
    json.key("items").beginList();
    HMENU drop = GetSubMenu(bar, h);
    const int items = drop ? GetMenuItemCount(drop) : 0;
    for (int i = 0; i < items; ++i) {
      const UINT state = GetMenuState(drop, static_cast<UINT>(i), MF_BYPOSITION);
      json.begin();
      json.key("text").text(menuText(drop, i));
      json.key("id").number(static_cast<long long>(GetMenuItemID(drop, i)));
      json.key("separator").boolean((state & MF_SEPARATOR) != 0);
      json.key("grayed").boolean((state & (MF_GRAYED | MF_DISABLED)) != 0);
      // Null window: the system finds the drop-down's own window.
      itemRect(json, nullptr, drop, i);
      json.end();
    }
    json.endList();
    json.end();
  }
  json.endList();
  json.end();
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI agentMenus(void* parameter) {
  auto* block = static_cast<probe::AgentBlock*>(parameter);
  probe::Json json;
  describe(json, block->window);
  const std::string& answer = json.str();
  DWORD length = 0;
  for (; length < answer.size() && length < probe::AGENT_ANSWER_UNITS; ++length)
    block->answer[length] = static_cast<wchar_t>(static_cast<unsigned char>(answer[length]));
  block->length = length;
  return length;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
