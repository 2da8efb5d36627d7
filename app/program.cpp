#include "program.h"

#include <cstdlib>

#include "../shared/state.h"
#include "../ui/main_window.h"
#include "command_table.h"
#include "kit/kit.h"

namespace ruvo {

void runProgram() {
  state() = ProgramState{};
  // Without a display there is nothing to show; the kit has said why.
  if (!kit::initKit()) std::exit(1);
  buildMainWindow();
  for (;;) {
    state().lastEvent = kit::nextEvent();
    if (state().lastEvent == kit::EVENT_MENU) runCommand(kit::eventCommand());
    // A handler may have taken an event itself (Save does): judge that one.
    if (state().lastEvent == kit::EVENT_CLOSE_WINDOW) shutDown();
  }
}

void shutDown() {
  kit::releaseKit();
  std::exit(0);
}

}  // namespace ruvo
