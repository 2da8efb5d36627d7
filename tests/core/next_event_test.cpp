// nextEvent over a backend whose system messages come from a list: the
// queue first, then one message, whose code never passes for one of the
// kit's own.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "kit/backend.h"
#include "kit/core/events.h"

namespace {

std::deque<int> messages;  // what the system has, in turn
std::vector<int> posted;   // what the system's messages queue as they are handled
int handled = 0;

}  // namespace

namespace kit::backend {

int handleSystemMessage() {
  ++handled;
  for (int object : posted) core::postEvent({EVENT_MENU, object, 0, 0});
  posted.clear();
  const int code = messages.front();
  messages.pop_front();
  return code;
}

}  // namespace kit::backend

namespace {

TEST(NextEvent, TakesTheQueueFirstThenOneSystemMessage) {
  kit::core::clearEvents();
  kit::core::postEvent({kit::EVENT_CLOSE_WINDOW, 0, 0, 0});
  messages = {0x000F, 0x0113};
  posted = {7};
  handled = 0;
  EXPECT_EQ(kit::nextEvent(), kit::EVENT_CLOSE_WINDOW);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(kit::nextEvent(), 0x000F);  // the message that queued command 7
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(kit::nextEvent(), kit::EVENT_MENU);
  EXPECT_EQ(kit::eventCommand(), 7);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(kit::nextEvent(), 0x0113);
  EXPECT_EQ(handled, 2);
  kit::core::clearEvents();
}

TEST(NextEvent, ASystemMessageNeverPassesForOneOfTheKitsCodes) {
  const struct {
    int message;
    int reported;
  } cases[] = {
      {0, 0},
      {0x000F, 0x000F},
      {0x0400, 0x0400},
      {kit::EVENT_GADGET, 0},
      {kit::EVENT_MENU, 0},
      {kit::EVENT_CLOSE_WINDOW, 0},
      {kit::EVENT_MENU + 1, kit::EVENT_MENU + 1},
  };
  kit::core::clearEvents();
  for (const auto& c : cases) {
    messages = {c.message};
    EXPECT_EQ(kit::nextEvent(), c.reported) << c.message;
  }
}

}  // namespace
