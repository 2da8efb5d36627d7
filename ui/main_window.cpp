/*
 * Builds the notepad's window through kit calls that refer to each object by its id. The window
 * comes first because the menu bar and status bar both attach to its native handle.
 */
#include "main_window.h"

#include "../shared/ids.h"
#include "kit/kit.h"

namespace ruvo {
namespace {

void buildMenuBar() {
  // MAIN_WINDOW must already exist here, as its handle is read at once.
  kit::beginMenuBar(MENU_BAR, kit::nativeWindowHandle(MAIN_WINDOW));
  kit::addMenuHeading(u"File");
  kit::addMenuCommand(CMD_OPEN, u"Open...");
  kit::addMenuCommand(CMD_SAVE, u"Save");
  kit::addMenuSeparator();
  kit::addMenuCommand(CMD_QUIT, u"Quit");
  kit::addMenuHeading(u"Edit");
  kit::addMenuCommand(CMD_COPY_ALL, u"Copy All");
  kit::addMenuCommand(CMD_PASTE, u"Paste");
  kit::addMenuCommand(CMD_DATE, u"Date");
  kit::addMenuHeading(u"Help");
  kit::addMenuCommand(CMD_ABOUT, u"About");
  kit::addMenuSeparator();
  kit::addMenuCommand(CMD_INFO, u"Info");
}

}  // namespace

void buildMainWindow() {
  kit::makeWindow(MAIN_WINDOW, 100, 100, 900, 700, u"Ruvo - a simple notepad",
                  kit::WINDOW_SIZABLE_FRAME);
  kit::setBackgroundColor(MAIN_WINDOW, kit::packRgb(23, 201, 232));
  buildMenuBar();
  kit::attachStatusBar(STATUS_BAR, kit::nativeWindowHandle(MAIN_WINDOW));
  kit::addStatusField(100);
  kit::setStatusFieldText(STATUS_BAR, 0, u"Welcome!");
  kit::openFont(TEXT_FONT, u"Comic Sans MS", 15);
  // Sized by hand for the 900 by 700 window: 10 + 880 leaves 10 at the right, 10 + 647 leaves 43
  // below.
  kit::makeEditor(EDITOR_GADGET, 10, 10, 880, 647);
  kit::setControlFont(EDITOR_GADGET, kit::nativeFontHandle(TEXT_FONT));
}

}  // namespace ruvo
