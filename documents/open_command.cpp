#include <utility>

#include "../shared/ids.h"
#include "../shared/state.h"
#include "document_commands.h"
#include "document_dialogs.h"
#include "kit/kit.h"

namespace ruvo {

namespace {

// True when the editor now holds the whole text of the chosen file. A file
// that could not be read to its end, or a text the editor cannot take
// (memory ran out), leaves the editor as it was.
bool readDocument() {
  // A cancelled dialog fails here too: an empty path never opens.
  if (kit::openForReading(READ_FILE_SLOT, state().openPath) == 0) return false;
  kit::Text text = kit::readAllText(READ_FILE_SLOT, kit::READ_TO_END);
  if (kit::releaseFile(READ_FILE_SLOT) == 0) return false;
  return kit::setControlText(EDITOR_GADGET, std::move(text)) != 0;
}

}  // namespace

void openDocument() {
  state().openPath = kit::askOpenPath(u"Choose the movie to play", u"", ALL_FILES_PATTERN, 0);
  if (!readDocument()) kit::showMessage(u"Ruvo", u"Couldn't open the file!", kit::MESSAGE_OK);
}

}  // namespace ruvo
