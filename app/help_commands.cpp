#include "help_commands.h"

#include "kit/kit.h"
#include "program.h"

namespace ruvo {

// The help text keeps its wording and its final space exactly.
const kit::Text HELP_TEXT =
    u"File: by use file menu you can save and open file. and quit notepad. Edit: This tab include "
    u"copy and paste.if you want to use date so please use date before writing. about: help and "
    u"ownership ";

const kit::Text INFO_TEXT = u"A Brantiver Inc. Software. Website:https://www.brantiver.example/";

void showAbout() { kit::showMessage(u"Help", HELP_TEXT, kit::MESSAGE_OK); }

void showInfo() { kit::showMessage(u"Ruvo", INFO_TEXT, kit::MESSAGE_OK); }

void quitProgram() { shutDown(); }

}  // namespace ruvo
