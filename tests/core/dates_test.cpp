// Composing, breaking down and shifting date values, and the current date.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "kit/core/dates.h"
#include "kit/kit.h"

namespace kit {
namespace {

// Checks composeDate, dateFields, shiftDate and nowDate, first with tables of edge cases and then
// with a walk over the calendar. A date is a count of seconds from the start of 1970, and NO_DATE
// is the answer to fields or shifts that give no valid date. The shift table builds its dates with
// composeDate, so a fault there shows in both tables. The last two tests read the clock: one
// compares nowDate with the C library, the other needs an environment variable and is skipped
// without it.
struct ComposeCase {
  const char* what;
  std::int32_t year, month, day, hour, minute, second;
  Date expected;
};

// The rows near the end of the range differ by plain seconds: 03:14:07 is second 11647 of its day
// and 02:59:59 is second 10799, hence DATE_MAX - 848. The negative hour on the last day would land
// inside the range by arithmetic alone, so it shows that each field is checked by itself. The rows
// with INT_MIN and INT_MAX need that check to come before any sum that could overflow.
const std::vector<ComposeCase> COMPOSE_CASES = {
    {"first moment", 1970, 1, 1, 0, 0, 0, 0},
    {"last moment, 2038-01-19 03:14:07", 2038, 1, 19, 3, 14, 7, DATE_MAX},
    {"one second after the last", 2038, 1, 19, 3, 14, 8, NO_DATE},
    {"a minute after the last", 2038, 1, 19, 3, 15, 0, NO_DATE},
    {"an hour after the last", 2038, 1, 19, 4, 0, 0, NO_DATE},
    {"the day after the last", 2038, 1, 20, 0, 0, 0, NO_DATE},
    {"February 2038", 2038, 2, 1, 0, 0, 0, NO_DATE},
    {"2039", 2039, 1, 1, 0, 0, 0, NO_DATE},
    {"2038-01-19 03:13:59", 2038, 1, 19, 3, 13, 59, DATE_MAX - 8},
    {"2038-01-19 02:59:59", 2038, 1, 19, 2, 59, 59, DATE_MAX - 848},
    {"2038-01-18 23:59:59", 2038, 1, 18, 23, 59, 59, 2147471999},
    {"negative hour on the last day", 2038, 1, 19, -1, 0, 0, NO_DATE},
    {"last second of 1969", 1969, 12, 31, 23, 59, 59, NO_DATE},
    {"2024-03-05", 2024, 3, 5, 0, 0, 0, 1709596800},
    {"time of day counts", 2024, 3, 5, 10, 20, 30, 1709596800 + 37230},
    {"2024-01-31", 2024, 1, 31, 0, 0, 0, 1706659200},
    {"31 April", 2024, 4, 31, 0, 0, 0, NO_DATE},
    {"31 June", 2024, 6, 31, 0, 0, 0, NO_DATE},
    {"31 September", 2024, 9, 31, 0, 0, 0, NO_DATE},
    {"31 November", 2024, 11, 31, 0, 0, 0, NO_DATE},
    {"30 April", 2024, 4, 30, 0, 0, 0, 1714435200},
    {"29 February 2024, leap", 2024, 2, 29, 0, 0, 0, 1709164800},
    {"29 February 2000, leap though divisible by 100", 2000, 2, 29, 0, 0, 0, 951782400},
    {"29 February 2023", 2023, 2, 29, 0, 0, 0, NO_DATE},
    {"30 February 2024", 2024, 2, 30, 0, 0, 0, NO_DATE},
    {"leap second", 2024, 3, 5, 23, 59, 60, NO_DATE},
    {"minute 60", 2024, 3, 5, 0, 60, 0, NO_DATE},
    {"hour 24", 2024, 3, 5, 24, 0, 0, NO_DATE},
    {"negative second", 2024, 3, 5, 0, 0, -1, NO_DATE},
    {"day 0", 2024, 3, 0, 0, 0, 0, NO_DATE},
    {"day 32", 2024, 3, 32, 0, 0, 0, NO_DATE},
    {"month 0", 2024, 0, 5, 0, 0, 0, NO_DATE},
    {"month 13", 2024, 13, 5, 0, 0, 0, NO_DATE},
    {"smallest year", INT_MIN, 1, 1, 0, 0, 0, NO_DATE},
    {"largest year", INT_MAX, 1, 1, 0, 0, 0, NO_DATE},
    {"smallest fields", 2024, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, NO_DATE},
    {"largest fields", 2024, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, NO_DATE},
    {"largest time of day", 2024, 3, 5, INT_MAX, INT_MAX, INT_MAX, NO_DATE},
    {"largest day in 2038", 2038, 1, INT_MAX, 0, 0, 0, NO_DATE},
    {"smallest day in 2038", 2038, 1, INT_MIN, 0, 0, 0, NO_DATE},
};

TEST(ComposeDate, Cases) {
  for (const auto& c : COMPOSE_CASES)
    EXPECT_EQ(composeDate(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
        << c.what;
}

// Every day of the range against a calendar counted by hand, and each
// value broken down again into the same fields.
TEST(ComposeDate, EveryDayOfTheRange) {
  // Dividing by 4 is enough for a leap year here, as 2000 is the only century year in the range
  // and is itself a leap year.
  const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int64_t dayNumber = 0;
  for (int year = 1970; year <= 2038; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int last = daysIn[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
      for (int day = 1; day <= last; ++day, ++dayNumber) {
        // 18 January 2038 is the last day on which 12:34:56 still fits; on the 19th the range ends
        // at 03:14:07. This return is the normal end of the test, before the loops run out.
        if (year == 2038 && (month > 1 || day > 18)) return;
        const Date date = composeDate(year, month, day, 12, 34, 56);
        // 12:34:56 is 45296 seconds into the day, so 1 February 1970, day number 31, must give 31
        // * 86400 + 45296 = 2723696. ASSERT stops at the first wrong day instead of reporting
        // thousands.
        ASSERT_EQ(date, dayNumber * 86400 + 45296) << year << '-' << month << '-' << day;
        const core::DateFields fields = core::dateFields(date);
        ASSERT_EQ(fields.year, year);
        ASSERT_EQ(fields.month, month);
        ASSERT_EQ(fields.day, day);
        ASSERT_EQ(fields.hour, 12);
        ASSERT_EQ(fields.minute, 34);
        ASSERT_EQ(fields.second, 56);
      }
    }
  }
}

TEST(DateFields, NoDateReadsZeroEverywhere) {
  // A month or day of zero can't come from a composed date, since composeDate refuses both.
  const core::DateFields fields = core::dateFields(NO_DATE);
  EXPECT_EQ(fields.year, 0);
  EXPECT_EQ(fields.month, 0);
  EXPECT_EQ(fields.day, 0);
  EXPECT_EQ(fields.hour, 0);
  EXPECT_EQ(fields.minute, 0);
  EXPECT_EQ(fields.second, 0);
}

// A field out of range gives NO_DATE without any failure, so a mistyped date in a new row would
// quietly test how NO_DATE is handled.
Date at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return composeDate(year, month, day, hour, minute, second);
}

struct ShiftCase {
  const char* what;
  Date from;
  int unit;
  std::int32_t amount;
  Date expected;
};

// Only a day missing from the target month falls back: 29 February 2024 plus two years becomes the
// 28th. A result past the end of the range isn't moved to an earlier day, so 03:14:08 on 19
// January 2038 gives NO_DATE although the 18th would fit. Adding INT_MAX to the year 2000 doesn't
// fit in 32 bits and must not wrap round to a valid year.
const std::vector<ShiftCase> SHIFT_CASES = {
    {"5 March 2024, two years on", at(2024, 3, 5, 10, 20, 30), UNIT_YEARS, 2,
     at(2026, 3, 5, 10, 20, 30)},
    {"29 February 2024 becomes the 28th", at(2024, 2, 29, 8, 0, 1), UNIT_YEARS, 2,
     at(2026, 2, 28, 8, 0, 1)},
    {"29 February 2000 becomes the 28th", at(2000, 2, 29), UNIT_YEARS, 2, at(2002, 2, 28)},
    {"29 February to another leap year stays", at(2024, 2, 29), UNIT_YEARS, 4, at(2028, 2, 29)},
    {"year's end moves only the year", at(2025, 12, 31, 23, 59, 59), UNIT_YEARS, 2,
     at(2027, 12, 31, 23, 59, 59)},
    {"backwards", at(2024, 2, 29), UNIT_YEARS, -1, at(2023, 2, 28)},
    {"backwards to the first year", at(1972, 2, 29), UNIT_YEARS, -2, at(1970, 2, 28)},
    {"backwards before 1970", at(1971, 6, 15), UNIT_YEARS, -2, NO_DATE},
    {"2036-01-18 23:59:59", at(2036, 1, 18, 23, 59, 59), UNIT_YEARS, 2,
     at(2038, 1, 18, 23, 59, 59)},
    {"2036-01-19 03:14:07 to the last moment", at(2036, 1, 19, 3, 14, 7), UNIT_YEARS, 2, DATE_MAX},
    {"2036-01-19 03:14:08 past the last moment", at(2036, 1, 19, 3, 14, 8), UNIT_YEARS, 2, NO_DATE},
    {"31 January 2036: no fallback reaches the range", at(2036, 1, 31), UNIT_YEARS, 2, NO_DATE},
    {"no shift", DATE_MAX, UNIT_YEARS, 0, DATE_MAX},
    {"NO_DATE passes through", NO_DATE, UNIT_YEARS, 2, NO_DATE},
    {"NO_DATE with no shift", NO_DATE, UNIT_YEARS, 0, NO_DATE},
    {"largest amount", at(2000, 1, 1), UNIT_YEARS, INT_MAX, NO_DATE},
    {"smallest amount", at(2000, 1, 1), UNIT_YEARS, INT_MIN, NO_DATE},
    {"another unit", at(2024, 3, 5), 1, 2, NO_DATE},
    {"a negative unit", at(2024, 3, 5), -1, 2, NO_DATE},
};

TEST(ShiftDate, Cases) {
  for (const auto& c : SHIFT_CASES)
    EXPECT_EQ(shiftDate(c.from, c.unit, c.amount), c.expected) << c.what;
}

// The current date against the C library's local time, read on both sides
// of the call; a second that turns over meanwhile makes it try again.
// NOTE: under Wine the C runtime reads TZ only in its own syntax ("JST-9"),
// taking a zone name such as "Asia/Tokyo" as UTC, while the system's clock
// follows the host's zone; with TZ unset or in that syntax both agree.
TEST(NowDate, IsTheLocalWallClock) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::time_t before = std::time(nullptr);
    // localtime returns a pointer to shared storage, so the fields are copied before a later call
    // can overwrite them.
    const std::tm local = *std::localtime(&before);
    const Date now = nowDate();
    if (std::time(nullptr) != before) continue;
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2. The local
    // fields are composed as they stand: in a zone nine hours ahead of UTC, the value is 32400
    // more than std::time gives.
    EXPECT_EQ(now, composeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec));
    return;
  }
  FAIL() << "the clock turned over in every attempt";
}

// Run by the build under a frozen fake clock (faketime), with the stamp
// that the Date command must show then; skipped otherwise.
TEST(NowDate, StampUnderAFakedClock) {
  const char* expected = std::getenv("RUVO_FAKED_STAMP");
  if (expected == nullptr) GTEST_SKIP() << "no faked clock";
  const Text stamp = formatDateMask(u"%mm/%dd/%yyyy", shiftDate(nowDate(), UNIT_YEARS, 2));
  // Each char becomes one unit of the Text, which is right for a stamp of ASCII digits and
  // slashes.
  EXPECT_EQ(stamp, Text(expected, expected + std::char_traits<char>::length(expected)));
}

}  // namespace
}  // namespace kit
