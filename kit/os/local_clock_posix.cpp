// The local wall clock on POSIX systems: the time zone database's view of
// the current second.
#include <ctime>

#include "local_clock.h"

namespace kit::os {

std::optional<LocalTime> readLocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    return std::nullopt;
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace kit::os
