// About, Info and Quit: the commands that need only a message box or the end.
#pragma once

namespace ruvo {

void showAbout();
void showInfo();
[[noreturn]] void quitProgram();

}  // namespace ruvo
