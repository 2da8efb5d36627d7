/*
 * Keeps waiting events in one shared queue; taking one also records its object number, which the
 * command and control queries then report.
 */
#include "kit/core/events.h"

#include <deque>

#include "kit/kit.h"

namespace kit::core {
namespace {

std::deque<Event>& queue() {
  static std::deque<Event> events;
  return events;
}

int lastObject = 0;

}  // namespace

void postEvent(const Event& event) {
  auto& events = queue();
  // Only the newest waiting event is compared: posting A, A, B, A queues A, B, A.
  if (!events.empty() && events.back() == event) return;
  events.push_back(event);
}

bool takeEvent(Event& event) {
  auto& events = queue();
  if (events.empty()) return false;
  event = events.front();
  events.pop_front();
  lastObject = event.object;
  return true;
}

bool eventsWaiting() { return !queue().empty(); }

void clearEvents() {
  queue().clear();
  lastObject = 0;
}

int systemEventCode(int messageCode) {
  const bool kitCode =
      messageCode == EVENT_GADGET || messageCode == EVENT_MENU || messageCode == EVENT_CLOSE_WINDOW;
  return kitCode ? 0 : messageCode;
}

}  // namespace kit::core

namespace kit {

// Both return the same number, valid until the next successful takeEvent or clearEvents.
int eventCommand() { return core::lastObject; }
int eventControl() { return core::lastObject; }

}  // namespace kit
