// Builds the main window and everything in it, once, at start-up.
#pragma once

namespace ruvo {

// Window, background, menu bar, status bar, font and editor, in that order.
// No result is tested.
void buildMainWindow();

}  // namespace ruvo
