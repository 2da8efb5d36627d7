// The kit's event queue, shared by every backend: first in, first out, and
// an event equal to the newest waiting one is not queued twice.
#pragma once

namespace kit::core {

struct Event {
  int code = 0;
  int object = 0;  // command identifier, control number or window number
  int window = 0;
  int detail = 0;
  friend bool operator==(const Event&, const Event&) = default;
};

// Queues an event unless it equals the newest one still waiting.
void postEvent(const Event& event);

// Removes the oldest event into `event` and makes its object number the one
// that eventCommand()/eventControl() report. False when the queue is empty;
// the stored object number is then kept.
bool takeEvent(Event& event);

bool eventsWaiting();

// Drops every waiting event (at release) and resets the stored number.
void clearEvents();

// The code nextEvent reports for a system message: its own, unless it is
// one of the three that the program compares, which a private message may
// carry; that one reports 0, the system's "nothing".
int systemEventCode(int messageCode);

}  // namespace kit::core
