// The local wall clock on Windows, as the system itself shows it.
#include <windows.h>

#include "local_clock.h"

namespace kit::os {

std::optional<LocalTime> readLocalClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return LocalTime{local.wYear, local.wMonth,  local.wDay,
                   local.wHour, local.wMinute, local.wSecond};
}

}  // namespace kit::os
