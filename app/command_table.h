// The menu commands, one handler each.
#pragma once

namespace ruvo {

// Runs the handler of a command identifier; an unknown one does nothing.
void runCommand(int command);

}  // namespace ruvo
