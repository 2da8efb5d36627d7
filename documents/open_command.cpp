#include "app/ids.h"
#include "app/state.h"
#include "documents/document_commands.h"
#include "documents/document_dialogs.h"
#include "kit/kit.h"

namespace ruvo {

void openDocument() {
  state().openPath = kit::askOpenPath(u"Choose the movie to play", u"", ALL_FILES_PATTERN, 0);
  if (kit::openForReading(READ_FILE_SLOT, state().openPath) == 0) {
    // A cancelled dialog ends here too: an empty path never opens.
    kit::showMessage(u"Ruvo", u"Couldn't open the file!", kit::MESSAGE_OK);
    return;
  }
  kit::setControlText(EDITOR_GADGET, kit::readAllText(READ_FILE_SLOT, kit::READ_TO_END));
  kit::releaseFile(READ_FILE_SLOT);
}

}  // namespace ruvo
