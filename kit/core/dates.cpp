// Date values: composing them from fields, breaking them down, moving them
// by whole years, and the current local date.
#include <chrono>

#include "kit/core/dates.h"
#include "kit/kit.h"
#include "kit/os/local_clock.h"

namespace kit::core {
namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

// Rounds towards minus infinity, so that month -1 lands in December of the
// year before.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}

bool isThirtyDayMonth(std::int64_t month) {
  return month == 4 || month == 6 || month == 9 || month == 11;
}

// Whether the moment lies after DATE_MAX, 2038-01-19 03:14:07, for a year
// already known to be 2038. Fields out of their ranges are refused later.
bool pastTheLastMoment(std::int64_t month, std::int64_t day, std::int64_t hour, std::int64_t minute,
                       std::int64_t second) {
  if (month != 1 || day > 19) return true;
  if (day < 19 || hour < 3) return false;
  if (hour > 3) return true;
  if (minute != 14) return minute > 14;
  return second > 7;
}

}  // namespace

Date composeFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                   std::int64_t minute, std::int64_t second) {
  if (year < 1970 || year > 2038) return NO_DATE;
  if (year == 2038 && pastTheLastMoment(month, day, hour, minute, second)) return NO_DATE;
  if (day == 31 && isThirtyDayMonth(month)) return NO_DATE;
  const std::chrono::year calendarYear{static_cast<int>(year)};
  if (month == 2 && (day > 29 || (day == 29 && !calendarYear.is_leap()))) return NO_DATE;
  if (second < 0 || second > 59 || minute < 0 || minute > 59 || hour < 0 || hour > 23 || day < 1 ||
      day > 31 || month < 1 || month > 12)
    return NO_DATE;

  const std::chrono::sys_days date{
      std::chrono::year_month_day{calendarYear, std::chrono::month{static_cast<unsigned>(month)},
                                  std::chrono::day{static_cast<unsigned>(day)}}};
  const std::int64_t days = date.time_since_epoch().count();
  return static_cast<Date>(days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second);
}

DateFields dateFields(Date date) {
  if (date == NO_DATE) return {};
  using namespace std::chrono;
  const sys_seconds moment{seconds{date}};
  const sys_days day = floor<days>(moment);
  const year_month_day calendar{day};
  const std::int64_t secondOfDay = (moment - day).count();
  return DateFields{static_cast<int>(calendar.year()),
                    static_cast<int>(static_cast<unsigned>(calendar.month())),
                    static_cast<int>(static_cast<unsigned>(calendar.day())),
                    static_cast<int>(secondOfDay / 3600),
                    static_cast<int>(secondOfDay / 60 % 60),
                    static_cast<int>(secondOfDay % 60)};
}

}  // namespace kit::core

namespace kit {

Date composeDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                 std::int32_t minute, std::int32_t second) {
  return core::composeFields(year, month, day, hour, minute, second);
}

Date shiftDate(Date date, int unit, std::int32_t amount) {
  if (date == NO_DATE || unit != UNIT_YEARS) return NO_DATE;
  const core::DateFields fields = core::dateFields(date);

  // A year is twelve months; the month index counts January as 0.
  const std::int64_t monthIndex = fields.month - 1 + std::int64_t{amount} * 12;
  const std::int64_t yearsOver = core::floorDivide(monthIndex, 12);
  const std::int64_t year = fields.year + yearsOver;
  const std::int64_t month = monthIndex - yearsOver * 12 + 1;

  // A day that the target month lacks falls back one at a time, to 28 at
  // the lowest: 31 March + 1 month tries 31, 30, 29, 28 April.
  for (std::int64_t day = fields.day;; --day) {
    const Date shifted =
        core::composeFields(year, month, day, fields.hour, fields.minute, fields.second);
    if (shifted != NO_DATE || day - 1 < 28) return shifted;
  }
}

Date nowDate() {
  const auto now = os::readLocalClock();
  if (!now) return NO_DATE;
  return composeDate(now->year, now->month, now->day, now->hour, now->minute, now->second);
}

}  // namespace kit
