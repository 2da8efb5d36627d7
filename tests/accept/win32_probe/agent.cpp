// The probe's agent, loaded into the program's process. It reads the main
// window's menu bar and the screen rectangles of its headings and items.
//
// NOTE: Wine keeps menus in the memory of the process that made them: from
// another process GetMenuItemCount gives -1 and GetMenuStringW and
// GetMenuItemRect fail, although GetMenu returns the handle.
// HACK: the probe loads this DLL into the program (CreateRemoteThread with
// LoadLibraryW) and runs agentMenus there on a thread of its own; it only
// reads, so the program sees nothing of it.
//
// The agent also stands in for the program's clock when the driver sets one
// (see clockOverride below), and counts the marker keys that the program
// takes (see agentInputHook below).
#include <cwchar>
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

// How the driver knows that the program has taken the input sent to it.
// NOTE: a message sent to the program (WM_GETTEXT) is handled before the
// input in its queue, and a message posted to it is taken before the input
// too, so neither tells. Input is taken in the order it came, and a key's
// WM_CHAR, which TranslateMessage posts, is taken before the next input.
// HACK: the probe puts a marker key in the input queue after the input (see
// agent_client.cpp); this hook, which the probe sets on the program's thread,
// counts each marker as the program takes it from its queue, and hides it
// from the program.
extern "C" {
__declspec(dllexport) volatile LONG agentMarkersTaken = 0;
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    agentInputHook(int code, WPARAM removal, LPARAM message) {
  auto* taken = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && removal == PM_REMOVE &&
      (taken->message == WM_KEYUP || taken->message == WM_SYSKEYUP) &&
      taken->wParam == probe::MARKER_KEY) {
    InterlockedIncrement(&agentMarkersTaken);
    taken->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, removal, message);
}

namespace {

// HACK: faketime cannot set the time of the 32-bit Wine (see the Wine
// driver), so when RUVO_ACCEPT_CLOCK ("YYYY-MM-DD HH:MM:SS") is in the program's
// environment, the agent points the exe's import of GetLocalTime at a fixed
// local time. The program's code is untouched; the agent is loaded before
// the driver hands the program any input.
SYSTEMTIME fixedLocal{};

void WINAPI fixedLocalTime(SYSTEMTIME* time) { *time = fixedLocal; }

bool readClock(SYSTEMTIME& time) {
  wchar_t text[64] = {};
  const DWORD length = GetEnvironmentVariableW(L"RUVO_ACCEPT_CLOCK", text, 64);
  if (length == 0 || length >= 64) return false;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::swscanf(text, L"%u-%u-%u %u:%u:%u", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  SYSTEMTIME given{};
  given.wYear = static_cast<WORD>(year);
  given.wMonth = static_cast<WORD>(month);
  given.wDay = static_cast<WORD>(day);
  given.wHour = static_cast<WORD>(hour);
  given.wMinute = static_cast<WORD>(minute);
  given.wSecond = static_cast<WORD>(second);
  // The round trip checks the date and fills in the day of the week.
  FILETIME file{};
  return SystemTimeToFileTime(&given, &file) && FileTimeToSystemTime(&file, &time);
}

bool clockDll(const char* name) {
  return lstrcmpiA(name, "kernel32.dll") == 0 ||
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, 23, "api-ms-win-core-sysinfo",
                        23) == CSTR_EQUAL;
}

// Points every import slot of GetLocalTime in the exe at fixedLocalTime.
void clockOverride() {
  if (!readClock(fixedLocal)) return;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name != 0; ++dll) {
    if (!clockDll(reinterpret_cast<const char*>(base + dll->Name)) || dll->OriginalFirstThunk == 0)
      continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), "GetLocalTime") != 0) continue;
      DWORD was = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &was))
        continue;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(&fixedLocalTime);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), was, &was);
    }
  }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) clockOverride();
  return TRUE;
}
