// The system's local wall clock, read by one file per platform
// (local_clock_posix.cpp, local_clock_win32.cpp), chosen by the build.
#pragma once

#include <optional>

namespace kit::os {

// What the clock shows, field by field.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The wall-clock fields as the user's time zone and daylight-saving
// settings make them. Nothing when the system cannot say what time it is.
std::optional<LocalTime> readLocalClock();

}  // namespace kit::os
