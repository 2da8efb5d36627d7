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

// Where the part of `text` that starts at `from` ends, for a text that an
// editor takes in a part at a time: right after the last line break that
// keeps the part within `units` code units and `lines` line breaks, or at
// the end of the text. A part is whole lines, never a CR without its LF;
// a line longer than `units` is a part of its own.
std::size_t partEnd(std::u16string_view text, std::size_t from, std::size_t units,
                    std::size_t lines);

}  // namespace kit::core
