// A scripted stand-in for a platform backend, for the program's loop logic:
// system events come from a script, and every kit call the program makes is
// written to a log that the test reads after the program has exited.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/core/events.h"

namespace scripted {

// One step of what the "system" delivers to nextEvent: an event the window
// would queue (menu, close, control), or a bare system message when code is
// not one of the kit's event codes.
using Step = kit::core::Event;

Step menu(int command);
Step closeRequest();
Step editorChanged();
Step systemMessage();

struct Script {
  std::deque<Step> steps = {};
  std::deque<kit::Text> openAnswers = {};  // what the open dialog returns, in turn
  std::deque<kit::Text> saveAnswers = {};
  kit::Text clipboard = {};
  // The longest text the editor takes; a longer one is refused, as a text
  // that memory cannot hold would be.
  std::size_t editorRoom = kit::Text::npos;
  bool noDisplay = false;  // initKit finds nowhere to show a window
  // False: the editor's text cannot be copied out, as when memory for the
  // copy runs short.
  bool editorTextCopies = true;
  std::string logPath = {};  // written at releaseKit
};

Script& script();

// Runs the program in a child process over the script; returns the child's
// exit code and fills `log` with the kit calls it made, one per line.
int runProgram(const Script& script, std::vector<std::string>& log);

}  // namespace scripted
