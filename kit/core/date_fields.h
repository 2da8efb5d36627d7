// The calendar fields of a moment: what a date value breaks into and what
// the date mask formats.
#pragma once

namespace kit::core {

struct DateFields {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

}  // namespace kit::core
