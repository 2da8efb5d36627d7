// The editors' line-break rule: CR LF, a lone CR and a lone LF are each one
// line break, and the forms a text takes for the system's controls.
#pragma once

#include <cstddef>
#include <string_view>

#include "kit/kit.h"

namespace kit::core {

// Lines of a text as an editor shows them: one more than its breaks.
std::size_t lineCount(std::u16string_view text);

// The text with every line break as CR LF, as controlText hands it back.
Text withCrLfBreaks(std::u16string_view text);

// The length of withCrLfBreaks(text), without making it.
std::size_t crLfLength(std::u16string_view text);

// The text with every line break as a lone CR, a rich edit paragraph mark.
Text withCrBreaks(std::u16string_view text);

}  // namespace kit::core
