// KitEditor::offsetOf and positionOf: the UTF-16 offsets from the
// document's start that Qt's accessible text interfaces speak in, for the
// widget's byte positions. The document's own UTF-16 line index gives the
// offset of every line's start, so a conversion counts only within one
// line, from the nearest place whose offset is known: the line's start, the
// next line's start, or the last conversion. Counting from the document's
// start instead took 280 ms a key at the end of 64 MB of lines.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "kit/qt/editor_widget.h"

namespace kit::qt {
namespace {

constexpr unsigned long UTF16_INDEX = SC_LINECHARACTERINDEX_UTF16;

// A position with its offset.
struct Place {
  long position;
  long offset;
};

Place lineStart(const KitEditor& editor, long line) {
  const auto number = static_cast<unsigned long>(line);
  return {editor.SendScintilla(SCI_POSITIONFROMLINE, number),
          editor.SendScintilla(SCI_INDEXPOSITIONFROMLINE, number, static_cast<long>(UTF16_INDEX))};
}

long codeUnits(const KitEditor& editor, long from, long to) {
  return editor.SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(from), to);
}

}  // namespace

bool KitEditor::characterIndexReady() const {
  if (SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF16) return true;
  // Without a screen reader nothing asks for offsets often, and the index
  // would cost memory and a little of every change.
  if (!QAccessible::isActive()) return false;
  // NOTE: the widget catches a failed allocation itself and only records it
  // in its status. A half-made index is given back, and the status that was
  // there before put back.
  const long status = SendScintilla(SCI_GETSTATUS);
  SendScintilla(SCI_SETSTATUS, SC_STATUS_OK);
  SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, UTF16_INDEX);
  const bool made = SendScintilla(SCI_GETSTATUS) == SC_STATUS_OK;
  if (!made) SendScintilla(SCI_RELEASELINECHARACTERINDEX, UTF16_INDEX);
  SendScintilla(SCI_SETSTATUS, status);
  return made && (SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF16);
}

void KitEditor::accessibilityActiveChanged(bool active) {
  if (!active && (SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF16))
    SendScintilla(SCI_RELEASELINECHARACTERINDEX, UTF16_INDEX);
}

void KitEditor::rememberOffset(long position, int offset) const { known_ = {position, offset}; }

int KitEditor::offsetOf(long position) const {
  position = std::clamp(position, 0L, SendScintilla(SCI_GETLENGTH));
  if (position == 0) return 0;
  if (!characterIndexReady()) return static_cast<int>(codeUnits(*this, 0, position));
  const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
  const std::array<Place, 3> places{lineStart(*this, line), lineStart(*this, line + 1),
                                    Place{known_.position, known_.offset}};
  // A count back from a place after the position gives the position's offset
  // only when it is where a character starts: not on a UTF-8 trail byte.
  const auto byte = static_cast<unsigned char>(SendScintilla(SCI_GETCHARAT, position));
  const bool startsCharacter = (byte & 0xC0) != 0x80;
  const Place* from = &places[0];
  for (const Place& place : places) {
    if (place.position < 0 || (place.position > position && !startsCharacter)) continue;
    if (std::abs(place.position - position) < std::abs(from->position - position)) from = &place;
  }
  const long offset = from->position <= position
                          ? from->offset + codeUnits(*this, from->position, position)
                          : from->offset - codeUnits(*this, position, from->position);
  if (startsCharacter) rememberOffset(position, static_cast<int>(offset));
  return static_cast<int>(offset);
}

long KitEditor::positionOf(int offset) const {
  if (offset <= 0) return 0;
  const long length = SendScintilla(SCI_GETLENGTH);
  long position = 0;
  if (!characterIndexReady()) {
    position = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, 0UL, static_cast<long>(offset));
  } else {
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    if (offset >= lineStart(*this, lines).offset) return length;
    const long line = SendScintilla(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                                    static_cast<long>(UTF16_INDEX));
    const std::array<Place, 3> places{lineStart(*this, line), lineStart(*this, line + 1),
                                      Place{known_.position, known_.offset}};
    const Place* from = &places[0];
    for (const Place& place : places) {
      if (place.position >= 0 && std::abs(place.offset - offset) < std::abs(from->offset - offset))
        from = &place;
    }
    position = SendScintilla(SCI_POSITIONRELATIVECODEUNITS,
                             static_cast<unsigned long>(from->position), offset - from->offset);
    if (position > 0) rememberOffset(position, offset);
  }
  // NOTE: the widget answers 0 for an offset inside a surrogate pair, or past
  // the end, having counted on to the text's end or start.
  return position > 0 ? position : length;
}

}  // namespace kit::qt
