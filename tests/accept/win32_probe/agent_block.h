// What the probe and its in-process agent exchange: one block in the
// program's memory, written by the probe, filled by the agent.
#pragma once

#include <windows.h>

namespace probe {

constexpr DWORD AGENT_ANSWER_UNITS = 32768;

struct AgentBlock {
  HWND window;                         // in: the window whose menu bar to read
  DWORD length;                        // out: code units in answer
  wchar_t answer[AGENT_ANSWER_UNITS];  // out: JSON, ASCII only
};

// The agent's entry point, as exported from the DLL (no decoration).
constexpr const char* AGENT_ENTRY = "agentMenus";

// The marker key that tells when the program has taken the input before it
// (see agent.cpp): a key up of a virtual key that no keyboard has, the
// agent's hook that counts the markers taken, and that count.
constexpr WORD MARKER_KEY = 0x97;
constexpr const char* AGENT_HOOK = "agentInputHook";
constexpr const char* AGENT_MARKERS = "agentMarkersTaken";

}  // namespace probe
