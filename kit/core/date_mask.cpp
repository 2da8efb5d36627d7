// Date masks: "%mm/%dd/%yyyy" and the like, filled from a date's fields.
#include <array>
#include <string_view>

#include "kit/core/dates.h"
#include "kit/core/utf16.h"
#include "kit/kit.h"

namespace kit::core {
namespace {

enum class Field { YEAR, YEAR_OF_CENTURY, MONTH, DAY, HOUR, MINUTE, SECOND };

struct Token {
  std::u16string_view letters;  // lower case; the mask may use either case
  Field field;
};

// Tried in this order: "yyyy" before "yy", so "%yyy" is the two-digit year
// followed by a literal y.
constexpr std::array<Token, 7> TOKENS = {{
    {u"yyyy", Field::YEAR},
    {u"yy", Field::YEAR_OF_CENTURY},
    {u"mm", Field::MONTH},
    {u"dd", Field::DAY},
    {u"hh", Field::HOUR},
    {u"ii", Field::MINUTE},
    {u"ss", Field::SECOND},
}};

char16_t lowerAscii(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? unit + 32 : unit; }

bool startsWithToken(std::u16string_view rest, std::u16string_view letters) {
  if (rest.size() < letters.size()) return false;
  for (std::size_t i = 0; i < letters.size(); ++i)
    if (lowerAscii(rest[i]) != letters[i]) return false;
  return true;
}

// Decimal digits, with leading zeros up to `width`. Fields are never
// negative.
void appendNumber(Text& out, int value, std::size_t width) {
  char16_t digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (std::size_t i = count; i < width; ++i) out.push_back(u'0');
  while (count > 0) out.push_back(digits[--count]);
}

void appendField(Text& out, Field field, const DateFields& fields) {
  switch (field) {
    case Field::YEAR:
      // Every valid year has four digits; NO_DATE's year 0 shows as "0000".
      appendNumber(out, fields.year, 4);
      return;
    case Field::YEAR_OF_CENTURY:
      appendNumber(out, fields.year % 100, 2);
      return;
    case Field::MONTH:
      appendNumber(out, fields.month, 2);
      return;
    case Field::DAY:
      appendNumber(out, fields.day, 2);
      return;
    case Field::HOUR:
      appendNumber(out, fields.hour, 2);
      return;
    case Field::MINUTE:
      appendNumber(out, fields.minute, 2);
      return;
    case Field::SECOND:
      appendNumber(out, fields.second, 2);
      return;
  }
}

}  // namespace
}  // namespace kit::core

namespace kit {

Text formatDateMask(const Text& mask, Date date) {
  const core::DateFields fields = core::dateFields(date);
  const std::u16string_view text = core::upToFirstZero(mask);
  Text out;
  out.reserve(text.size() + 8);
  std::size_t at = 0;
  while (at < text.size()) {
    const char16_t unit = text[at++];
    if (unit != u'%') {
      out.push_back(unit);
      continue;
    }
    const std::u16string_view rest = text.substr(at);
    bool replaced = false;
    for (const core::Token& token : core::TOKENS) {
      if (!core::startsWithToken(rest, token.letters)) continue;
      core::appendField(out, token.field, fields);
      at += token.letters.size();
      replaced = true;
      break;
    }
    // An unmatched '%' stays, and the next unit is read afresh: "%%mm"
    // gives "%" and the month.
    if (!replaced) out.push_back(u'%');
  }
  return out;
}

}  // namespace kit
