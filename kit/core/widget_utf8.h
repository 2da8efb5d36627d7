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

// The widget's form of a text as writeWidgetUtf8 made it.
struct WidgetText {
  std::size_t bytes = 0;
  std::size_t lineBreaks = 0;  // CR LF pairs among the bytes
};

// Makes the widget's bytes for a text in the room that `room` gives once
// their count is known (and never for none): room(bytes) returns memory for
// exactly that many, or throws std::bad_alloc. Returns their count and the
// line breaks among them, so that the widget can size its index of lines
// once. The bytes
// are made in the text's own memory, front to back, as far as they never
// overtake the units still to be read (always for text in which ASCII,
// Latin, Greek and Cyrillic letters outweigh three-byte characters). From
// there they go into the room by handing the pages over where the system
// can (kit/os/page_moves.h) and both the text's memory and the room are of
// `leastMovable` bytes or more, else by a copy; the rest is encoded
// straight into the room. So no second copy of a large text is ever held,
// and its form needs few pages of its own. A large text is made in parts at
// once, as `sharing` allows, each in its own units and into its own place
// in the room. Throws std::bad_alloc when memory runs out.
WidgetText writeWidgetUtf8(Text text, const Sharing& sharing, std::size_t leastMovable,
                           const std::function<char*(std::size_t bytes)>& room);

// What the editor uses: parts of a megabyte or more, and pages handed over
// where the text's memory and the widget's buffer are blocks that the C
// library maps on their own (kit/os/page_moves.h).
Sharing sharingForWidgetText();
std::size_t leastMovableForWidgetText();

// The text of the widget's bytes: every line break, whatever its form, as
// CR LF; a zero byte is a character like any other.
Text fromWidgetUtf8(std::string_view bytes);

}  // namespace kit::core
