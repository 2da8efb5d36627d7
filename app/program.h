// Start-up, the event loop and shutdown.
#pragma once

namespace ruvo {

// Builds the window and runs the loop until a close request; never returns.
[[noreturn]] void runProgram();

// Releases the kit and ends the process with exit code 0. Unsaved text is
// discarded without a question.
[[noreturn]] void shutDown();

}  // namespace ruvo
