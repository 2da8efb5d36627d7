#include "commands/edit_commands.h"
#include "kit/kit.h"
#include "shared/ids.h"

namespace ruvo {

void copyAllText() {
  kit::copyToClipboard(kit::controlText(EDITOR_GADGET));
  kit::bindShortcut(MAIN_WINDOW, CTRL_C, CMD_COPY_ALL);
}

void pasteText() {
  // A text the editor cannot take leaves it as it was; nothing is said.
  kit::setControlText(EDITOR_GADGET, kit::clipboardContents());
  kit::bindShortcut(MAIN_WINDOW, CTRL_V, CMD_PASTE);
}

}  // namespace ruvo
