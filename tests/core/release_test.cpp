// releaseKit's order over a backend that records its steps: the open files
// and the queued events go after the windows and before the fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/core/events.h"
#include "tests/core/files_support.h"

namespace {

constexpr int OPEN_FILE = 9;

// What each step saw of the core's own objects when it ran.
std::vector<std::string> steps;

void record(const char* step) {
  const bool fileOpen = kit::writeLine(OPEN_FILE, u"") != 0;
  steps.push_back(std::string(step) + (fileOpen ? " file" : "") +
                  (kit::core::eventsWaiting() ? " events" : ""));
}

}  // namespace

namespace kit::backend {

void releaseSharedResources() { record("shared resources"); }
void releaseWindows() { record("windows"); }
void releaseFonts() { record("fonts"); }
void releaseState() { record("state"); }

}  // namespace kit::backend

namespace {

TEST(ReleaseKit, TakesTheBackendsStepsInOrderWithFilesAndEventsBetween) {
  files_test::TempFolder folder;
  ASSERT_NE(kit::createForWriting(OPEN_FILE, files_test::textOf(folder.path() / "open.txt")), 0);
  kit::core::postEvent({kit::EVENT_MENU, 1, 0, 0});
  steps.clear();
  kit::releaseKit();
  const std::vector<std::string> expected = {"shared resources file events", "windows file events",
                                             "fonts", "state"};
  EXPECT_EQ(steps, expected);
}

}  // namespace
