// The calendar fields of a date value, shared by the date operations and
// the mask formatter.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace kit::core {

struct DateFields {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The value's UTC breakdown; every field is 0 for NO_DATE.
DateFields dateFields(Date date);

// composeDate over 64-bit fields, so that callers working out a year or a
// month past the 32-bit range still get NO_DATE rather than an overflow.
Date composeFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                   std::int64_t minute, std::int64_t second);

}  // namespace kit::core
