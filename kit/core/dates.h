// The date values' calendar arithmetic, shared by the date operations and
// the mask formatter.
#pragma once

#include <cstdint>

#include "kit/core/date_fields.h"
#include "kit/kit.h"

namespace kit::core {

// The value's UTC breakdown; every field is 0 for NO_DATE.
DateFields dateFields(Date date);

// composeDate over 64-bit fields, so that callers working out a year or a
// month past the 32-bit range still get NO_DATE rather than an overflow.
Date composeFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                   std::int64_t minute, std::int64_t second);

}  // namespace kit::core
