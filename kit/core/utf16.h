// Rules about UTF-16 code units that every part of the kit reads texts by.
#pragma once

#include <string_view>

namespace kit::core {

// The text that some units hold as the kit reads it: up to the first zero
// unit, or all of them when none is zero (a block of another program's that
// lacks its terminator).
constexpr std::u16string_view upToFirstZero(std::u16string_view units) {
  return units.substr(0, units.find(u'\0'));
}

// The first unit of a surrogate pair.
constexpr bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace kit::core
