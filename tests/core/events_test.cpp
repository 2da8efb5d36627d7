// The kit's event queue: order, the dropped duplicate, and the object
// number that eventCommand and eventControl report.
#include "kit/core/events.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"

namespace kit::core {
namespace {

class EventQueue : public ::testing::Test {
 protected:
  void SetUp() override { clearEvents(); }
  void TearDown() override { clearEvents(); }

  static std::vector<Event> takeAll() {
    std::vector<Event> taken;
    Event event;
    while (takeEvent(event)) taken.push_back(event);
    return taken;
  }
};

const Event OPEN{EVENT_MENU, 1, 0, 0};
const Event SAVE{EVENT_MENU, 2, 0, 0};
const Event EDITOR_CHANGE{EVENT_GADGET, 14, 0, 0};
const Event CLOSE{EVENT_CLOSE_WINDOW, 0, 0, 0};

TEST_F(EventQueue, FirstInFirstOut) {
  EXPECT_FALSE(eventsWaiting());
  for (const Event& e : {OPEN, EDITOR_CHANGE, SAVE, CLOSE}) postEvent(e);
  EXPECT_TRUE(eventsWaiting());
  EXPECT_EQ(takeAll(), (std::vector<Event>{OPEN, EDITOR_CHANGE, SAVE, CLOSE}));
  EXPECT_FALSE(eventsWaiting());
}

TEST_F(EventQueue, DropsOnlyADuplicateOfTheNewest) {
  postEvent(OPEN);
  postEvent(OPEN);  // same as the newest: dropped
  postEvent(SAVE);
  postEvent(OPEN);  // same as an older one only: kept
  EXPECT_EQ(takeAll(), (std::vector<Event>{OPEN, SAVE, OPEN}));
}

TEST_F(EventQueue, EveryFieldMakesAnEventDifferent) {
  for (const Event& e :
       {Event{EVENT_MENU, 1, 0, 0}, Event{EVENT_GADGET, 1, 0, 0}, Event{EVENT_GADGET, 2, 0, 0},
        Event{EVENT_GADGET, 2, 1, 0}, Event{EVENT_GADGET, 2, 1, 7}})
    postEvent(e);
  EXPECT_EQ(takeAll().size(), 5u);
}

TEST_F(EventQueue, AnEventTakenMayComeAgain) {
  postEvent(CLOSE);
  Event event;
  ASSERT_TRUE(takeEvent(event));
  postEvent(CLOSE);  // nothing waits, so nothing to be a duplicate of
  EXPECT_EQ(takeAll(), (std::vector<Event>{CLOSE}));
}

TEST_F(EventQueue, ObjectNumberOfTheLastEventTaken) {
  EXPECT_EQ(eventCommand(), 0);
  postEvent(SAVE);
  postEvent(EDITOR_CHANGE);
  Event event;
  ASSERT_TRUE(takeEvent(event));
  EXPECT_EQ(event, SAVE);
  EXPECT_EQ(eventCommand(), 2);
  EXPECT_EQ(eventControl(), 2);
  ASSERT_TRUE(takeEvent(event));
  EXPECT_EQ(eventControl(), 14);
  EXPECT_EQ(eventCommand(), 14);

  // An empty queue leaves the stored number and the event as they were.
  EXPECT_FALSE(takeEvent(event));
  EXPECT_EQ(event, EDITOR_CHANGE);
  EXPECT_EQ(eventCommand(), 14);
  EXPECT_EQ(eventControl(), 14);
}

TEST_F(EventQueue, ClearingDropsEventsAndTheNumber) {
  postEvent(SAVE);
  Event event;
  ASSERT_TRUE(takeEvent(event));
  postEvent(OPEN);
  clearEvents();
  EXPECT_FALSE(eventsWaiting());
  EXPECT_EQ(eventCommand(), 0);
}

}  // namespace
}  // namespace kit::core
