// The local wall clock on Windows, as the system itself shows it.
#include <windows.h>

#include "kit/os/local_clock.h"

namespace kit::os {

std::optional<core::DateFields> readLocalClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return core::DateFields{local.wYear, local.wMonth,  local.wDay,
                          local.wHour, local.wMinute, local.wSecond};
}

}  // namespace kit::os
