// nextEvent: the queue first, then the system's next message, the same on
// every platform. Each backend waits for and handles the message its own way.
#include "kit/backend.h"
#include "kit/core/events.h"

namespace kit {

int nextEvent() {
  core::Event event;
  if (core::takeEvent(event)) return event.code;
  return core::systemEventCode(backend::handleSystemMessage());
}

}  // namespace kit
