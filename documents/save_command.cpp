#include <optional>

#include "../shared/ids.h"
#include "../shared/state.h"
#include "document_commands.h"
#include "document_dialogs.h"
#include "kit/kit.h"

namespace ruvo {
namespace {

// True when the whole text and its line break reached the file. A full disk
// or a failed final write-out counts as a failed save, not a silent success.
// The text is copied out of the editor before the file is touched, so that
// when memory for the copy runs short the file stays as it was.
bool writeDocument() {
  // A cancelled dialog: nothing to write, and no copy of the text to make.
  if (state().savePath.empty()) return false;
  const std::optional<kit::Text> text = kit::controlText(EDITOR_GADGET);
  if (!text) return false;
  if (kit::createForWriting(WRITE_FILE_SLOT, state().savePath) == 0) return false;
  const bool written = kit::writeLine(WRITE_FILE_SLOT, *text) != 0;
  const bool closed = kit::releaseFile(WRITE_FILE_SLOT) != 0;
  return written && closed;
}

}  // namespace

void saveDocument() {
  state().savePath =
      kit::askSavePath(u"Please choose file to save", SAVE_DEFAULT_FILE, ALL_FILES_PATTERN, 0);
  kit::setCaption(MAIN_WINDOW, state().savePath + u"-Ruvo");
  if (!writeDocument()) kit::showMessage(u"Ruvo", u"Error: can't Save the file", kit::MESSAGE_OK);
  // Save takes the next event itself; the loop's end test judges it, so a
  // close request made meanwhile ends the program, and a command is dropped.
  state().lastEvent = kit::nextEvent();
}

}  // namespace ruvo
