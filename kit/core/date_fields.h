// The calendar fields of a moment: what a date value breaks into and what
// the date mask formats. The same fields as the clock's, so that a moment
// read from the clock needs no copying over.
#pragma once

#include "kit/os/local_clock.h"

namespace kit::core {

using DateFields = os::LocalTime;

}  // namespace kit::core
