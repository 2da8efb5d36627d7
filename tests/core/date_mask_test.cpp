// Date masks: tokens in either case, the order they are tried in, and a
// '%' that starts no token.
#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"

namespace kit {
namespace {

// Runs a table of masks through formatDateMask and compares each result with the text expected.
// The date most rows share has a one-digit month, day, hour, minute and second, so a lost leading
// zero shows, and these values all differ, so a token reading the wrong field shows too. No row
// depends on the clock or the time zone.
const Date MARCH_5_2024 = composeDate(2024, 3, 5, 7, 8, 9);

struct MaskCase {
  const char* what;
  Text mask;
  Date date;
  Text expected;
};

// The rows with odd counts of y fix the order of tokens: "%yyyyy" gives "2024y", so four letters
// are tried before two. In "%%mm" the first '%' is copied and the search resumes at the next unit,
// which gives "%03". The row with a zero unit passes its length, 7, because a plain literal would
// already end at the zero.
const std::vector<MaskCase> MASK_CASES = {
    {"the Date command's stamp", u"%mm/%dd/%yyyy", MARCH_5_2024, u"03/05/2024"},
    {"tokens in capitals", u"%MM/%DD/%YYYY", MARCH_5_2024, u"03/05/2024"},
    {"tokens in mixed case", u"%Mm %dD %yYyY %Yy", MARCH_5_2024, u"03 05 2024 24"},
    {"time of day", u"%hh:%ii:%ss", MARCH_5_2024, u"07:08:09"},
    {"time of day in capitals", u"%HH:%II:%SS", MARCH_5_2024, u"07:08:09"},
    {"two-digit year", u"%yy", MARCH_5_2024, u"24"},
    {"three y: two-digit year and a y", u"%yyy", MARCH_5_2024, u"24y"},
    {"five y: four-digit year and a y", u"%yyyyy", MARCH_5_2024, u"2024y"},
    {"%% then a token", u"%%mm", MARCH_5_2024, u"%03"},
    {"% standing last", u"100%", MARCH_5_2024, u"100%"},
    {"% alone", u"%", MARCH_5_2024, u"%"},
    {"% before no token", u"%x%dd", MARCH_5_2024, u"%x05"},
    {"one letter is no token", u"%m%d%y", MARCH_5_2024, u"%m%d%y"},
    {"tokens between other characters", u"%dd.%mm.", MARCH_5_2024, u"05.03."},
    {"no tokens", u"date: ", MARCH_5_2024, u"date: "},
    {"empty mask", u"", MARCH_5_2024, u""},
    {"other scripts pass", u"\u00E9%dd\u20AC", MARCH_5_2024, u"\u00E905\u20AC"},
    {"a zero unit ends the mask", Text(u"%mm\0%dd", 7), MARCH_5_2024, u"03"},
    {"NO_DATE's stamp", u"%mm/%dd/%yyyy", NO_DATE, u"00/00/0000"},
    {"NO_DATE's other fields", u"%yy%hh%ii%ss", NO_DATE, u"00000000"},
    {"the first moment", u"%yyyy-%mm-%dd %hh:%ii:%ss", 0, u"1970-01-01 00:00:00"},
    {"the last moment", u"%yyyy-%mm-%dd %hh:%ii:%ss", DATE_MAX, u"2038-01-19 03:14:07"},
    {"two-digit year of 2000", u"%yy", composeDate(2000, 12, 31, 23, 59, 59), u"00"},
    {"two-digit year of 2009", u"%yy", composeDate(2009, 10, 11, 12, 13, 14), u"09"},
};

TEST(FormatDateMask, Cases) {
  for (const auto& c : MASK_CASES) EXPECT_EQ(formatDateMask(c.mask, c.date), c.expected) << c.what;
}

}  // namespace
}  // namespace kit
