// The Linux editor widget's form of a text, and back: UTF-8 with every line
// break (CR LF, a lone CR, a lone LF) as CR LF, up to the text's first
// zero unit.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "kit/core/parallel.h"
#include "kit/kit.h"

namespace kit::core {

// Makes the widget's bytes for a text and hands them over in order, about
// `chunkBytes` at a time, after telling `reserve` how many there will be
// (that count or a few more). The bytes are made in the text's own memory,
// front to back, as far as they never overtake the units still to be read
// (always for text in which ASCII, Latin, Greek and Cyrillic letters
// outweigh three-byte characters), and those pages go back to the system
// once handed over; the rest goes through one chunk. So no second copy of
// a large text is ever held. A large text is made in parts at once, as
// `sharing` allows, each in its own units. Throws std::bad_alloc when
// memory runs out.
void writeWidgetUtf8(Text text, std::size_t chunkBytes, const Sharing& sharing,
                     const std::function<void(std::size_t bytes)>& reserve,
                     const std::function<void(const char* bytes, std::size_t size)>& append);

// What the editor uses: parts of a few megabytes.
Sharing sharingForWidgetText();

// The text of the widget's bytes: every line break, whatever its form, as
// CR LF; a zero byte is a character like any other.
Text fromWidgetUtf8(std::string_view bytes);

}  // namespace kit::core
