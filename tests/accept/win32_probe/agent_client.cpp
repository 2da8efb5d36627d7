// describeMenus: runs the agent inside the program's process (see agent.cpp
// for why) and relays its answer. inputTaken: waits for the agent's hook to
// see a marker key that follows the input sent so far.
#include <string>

#include "agent_block.h"
#include "json_writer.h"
#include "window_survey.h"

namespace probe {
namespace {

constexpr DWORD AGENT_TIMEOUT_MS = 10000;

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle) CloseHandle(handle);
  }
};

// The agent as loaded into one run of the program; a new run (another
// process id) loads it again.
struct Agent {
  DWORD process = 0;
  HANDLE handle = nullptr;
  void* block = nullptr;
  DWORD entry = 0;
  // The agent as loaded into the probe, whose offsets are the program's.
  HMODULE local = nullptr;
  // The marker count in the program, and the hook that counts.
  DWORD markers = 0;
  HHOOK hook = nullptr;
  DWORD hookThread = 0;

  void reset() {
    if (hook) UnhookWindowsHookEx(hook);
    if (handle) CloseHandle(handle);
    *this = Agent{};
  }
  bool alive() const { return handle && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT; }
};

Agent agent;

std::wstring agentPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder + L"ruvo_accept_agent.dll";
}

// Runs start(parameter) on a new thread of the program; its exit code.
bool runRemote(DWORD start, void* parameter, DWORD& result) {
  HANDLE thread =
      CreateRemoteThread(agent.handle, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                         parameter, 0, nullptr);
  if (!thread) return false;
  const bool done = WaitForSingleObject(thread, AGENT_TIMEOUT_MS) == WAIT_OBJECT_0;
  if (done) GetExitCodeThread(thread, &result);
  CloseHandle(thread);
  return done;
}

const char* load(DWORD process) {
  if (agent.process == process && agent.alive()) return nullptr;
  agent.reset();
  agent.handle =
      OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                      PROCESS_VM_READ | PROCESS_VM_WRITE | SYNCHRONIZE,
                  FALSE, process);
  if (!agent.handle) return "cannot open the program's process";
  agent.process = process;
  agent.block =
      VirtualAllocEx(agent.handle, nullptr, sizeof(AgentBlock), MEM_COMMIT, PAGE_READWRITE);
  if (!agent.block) return "cannot reserve memory in the program";

  const std::wstring path = agentPath();
  if (!WriteProcessMemory(agent.handle, agent.block, path.c_str(),
                          (path.size() + 1) * sizeof(wchar_t), nullptr))
    return "cannot write into the program";
  // kernel32 lies at the same address in every process of the prefix.
  const auto loadLibrary = reinterpret_cast<DWORD>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  DWORD remoteBase = 0;
  if (!runRemote(loadLibrary, agent.block, remoteBase) || remoteBase == 0)
    return "the program did not load the agent";

  // The entry's offset in the DLL is the same in both processes.
  agent.local = LoadLibraryW(path.c_str());
  if (!agent.local) return "the probe cannot load the agent";
  const auto localBase = reinterpret_cast<DWORD>(agent.local);
  const auto entry =
      reinterpret_cast<DWORD>(reinterpret_cast<void*>(GetProcAddress(agent.local, AGENT_ENTRY)));
  const auto markers =
      reinterpret_cast<DWORD>(reinterpret_cast<void*>(GetProcAddress(agent.local, AGENT_MARKERS)));
  if (!entry || !markers) return "the agent lacks an export";
  agent.entry = remoteBase + (entry - localBase);
  agent.markers = remoteBase + (markers - localBase);
  return nullptr;
}

// The agent for the program that owns the main window, with its thread.
const char* loadFor(HWND main, DWORD& thread) {
  DWORD process = 0;
  thread = GetWindowThreadProcessId(main, &process);
  const char* failure = load(process);
  if (failure) agent.reset();
  return failure;
}

bool markersTaken(LONG& count) {
  return ReadProcessMemory(agent.handle, reinterpret_cast<void*>(agent.markers), &count,
                           sizeof(count), nullptr) != FALSE;
}

std::string error(const char* what) {
  Json json;
  json.begin().key("error").text(what).end();
  return json.str();
}

}  // namespace

std::string describeMenus() {
  HWND main = findMainWindow();
  if (!main) return error("no main window");
  DWORD thread = 0;
  if (const char* failure = loadFor(main, thread)) return error(failure);
  const HWND window = main;
  if (!WriteProcessMemory(agent.handle, agent.block, &window, sizeof(window), nullptr))
    return error("cannot write into the program");
  DWORD length = 0;
  if (!runRemote(agent.entry, agent.block, length)) return error("the agent did not answer");
  static AgentBlock answer;
  if (!ReadProcessMemory(agent.handle, agent.block, &answer, sizeof(answer), nullptr))
    return error("cannot read the agent's answer");
  std::string json;
  for (DWORD i = 0; i < answer.length && i < AGENT_ANSWER_UNITS; ++i)
    json += static_cast<char>(answer.answer[i]);
  return json;
}

std::string inputTaken(DWORD timeoutMs) {
  HWND main = findMainWindow();
  if (!main) return error("no main window");
  DWORD thread = 0;
  if (const char* failure = loadFor(main, thread)) return error(failure);
  if (!agent.hook || agent.hookThread != thread) {
    if (agent.hook) UnhookWindowsHookEx(agent.hook);
    const auto hook = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(agent.local, AGENT_HOOK)));
    agent.hook = hook ? SetWindowsHookExW(WH_GETMESSAGE, hook, agent.local, thread) : nullptr;
    agent.hookThread = agent.hook ? thread : 0;
    if (!agent.hook) return error("cannot hook the program's thread");
  }
  LONG before = 0;
  if (!markersTaken(before)) return error("cannot read the agent's count");
  // Keys go to the thread of the window in front; the program's boxes and
  // dialogs are its main window's thread's too.
  HWND front = GetForegroundWindow();
  if (!front || GetWindowThreadProcessId(front, nullptr) != thread)
    return error("the program is not in front, so a key would not reach it");
  INPUT marker{};
  marker.type = INPUT_KEYBOARD;
  marker.ki.wVk = MARKER_KEY;
  marker.ki.dwFlags = KEYEVENTF_KEYUP;
  if (SendInput(1, &marker, sizeof(marker)) != 1) return error("cannot send the marker key");
  const DWORD start = GetTickCount();
  LONG now = before;
  while (markersTaken(now) && now == before) {
    if (GetTickCount() - start > timeoutMs) return error("the program did not take the marker key");
    Sleep(10);
  }
  if (now == before) return error("cannot read the agent's count");
  Json json;
  json.begin().key("taken").boolean(true).end();
  return json.str();
}

}  // namespace probe
