#include <optional>

#include "../shared/ids.h"
#include "edit_commands.h"
#include "kit/kit.h"

namespace ruvo {

void copyAllText() {
  // A text that cannot be copied out of the editor (memory) leaves the
  // clipboard as it was; nothing is said, as for a refused clipboard.
  if (const std::optional<kit::Text> text = kit::controlText(EDITOR_GADGET))
    kit::copyToClipboard(*text);
  kit::bindShortcut(MAIN_WINDOW, CTRL_C, CMD_COPY_ALL);
}

void pasteText() {
  // A text the editor cannot take leaves it as it was; nothing is said.
  kit::setControlText(EDITOR_GADGET, kit::clipboardContents());
  kit::bindShortcut(MAIN_WINDOW, CTRL_V, CMD_PASTE);
}

}  // namespace ruvo
