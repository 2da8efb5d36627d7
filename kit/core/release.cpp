// releaseKit: the order in which the kit lets go of everything, the same on
// every platform. Each backend supplies the steps that touch its own objects.
#include "kit/backend.h"
#include "kit/core/events.h"
#include "kit/core/files.h"

namespace kit {

void releaseKit() {
  backend::releaseSharedResources();
  backend::releaseWindows();
  core::releaseAllFiles();
  // Destroying windows may have queued focus events: they go too.
  core::clearEvents();
  backend::releaseFonts();
  backend::releaseState();
}

}  // namespace kit
