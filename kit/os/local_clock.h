// The system's local wall clock, read by one file per platform
// (local_clock_posix.cpp, local_clock_win32.cpp), chosen by the build.
#pragma once

#include <optional>

#include "kit/core/date_fields.h"

namespace kit::os {

// The wall-clock fields as the user's time zone and daylight-saving
// settings make them. Nothing when the system cannot say what time it is.
std::optional<core::DateFields> readLocalClock();

}  // namespace kit::os
