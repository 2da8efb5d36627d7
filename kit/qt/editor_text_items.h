// The character, word, sentence or line before, at or after an offset, as a
// screen reader asks for them while it follows the caret.
#pragma once

#include <QAccessibleTextInterface>
#include <QString>

namespace kit::qt {

class KitEditor;

enum class Side { BEFORE, AT, AFTER };

// The document's bytes from `from` to `to`, decoded, a byte-order mark at
// their start included.
QString decodedText(const KitEditor& editor, long from, long to);

// What QAccessibleTextInterface's own textBeforeOffset, textAtOffset and
// textAfterOffset give, with the item's offsets in start and end (-1 when
// there is none), found in a few lines around the offset instead of a copy
// of the whole text.
QString textItem(const KitEditor& editor, Side side, int offset, QAccessible::TextBoundaryType type,
                 int* start, int* end);

}  // namespace kit::qt
