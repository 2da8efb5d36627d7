// The kit's open files, for the backends' release step.
#pragma once

namespace kit::core {

// Writes out and closes every file still open (at releaseKit).
void releaseAllFiles();

}  // namespace kit::core
