#include "kit/core/widget_utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kit/core/utf16.h"
#include "kit/core/utf8_codec.h"
#include "kit/os/memory_hints.h"
#include "kit/os/page_moves.h"

namespace kit::core {
namespace {

constexpr char16_t CR = 0x0D;
constexpr char16_t LF = 0x0A;

// Units of a text encoded in one piece at most; the piece's UTF-8 (three
// bytes per unit at most) then fits the chunk's spare room.
constexpr std::size_t SEGMENT_UNITS = 1 << 16;

constexpr bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The widget's bytes for a unit after `before`: its UTF-8 (a pair four
// bytes in all, an unpaired surrogate the three of U+FFFD), and the LF that
// a lone LF gains.
std::size_t unitBytes(char16_t unit, char16_t before) {
  return 1 + (unit >= 0x80) + (unit >= 0x800) + (unit == LF && before != CR) -
         2 * (isLowSurrogate(unit) && isHighSurrogate(before));
}

// The widget's bytes for units that follow `previous` (the unit before
// them, 0 at the text's start, as the pieces last left it): every unit as
// above and every lone CR as the CR LF it becomes. One plain pass that the
// compiler vectorises, exact, so that the parts of a text can be placed in
// the widget's buffer at once. `zeros` counts the zero units met.
std::size_t widgetBytes(std::u16string_view text, char16_t previous, std::size_t& zeros) {
  const std::size_t size = text.size();
  zeros = 0;
  if (size == 0) return 0;
  const char16_t* units = text.data();
  std::size_t bytes = unitBytes(units[0], previous);
  zeros += units[0] == 0;
  for (std::size_t i = 1; i < size; ++i) {
    const char16_t unit = units[i];
    const char16_t before = units[i - 1];
    bytes += unitBytes(unit, before) + (before == CR && unit != LF);
    zeros += unit == 0;
  }
  return bytes + (units[size - 1] == CR);
}

// Units checked at once for a lone CR or LF.
constexpr int BLOCK_UNITS = 32;

// Whether one of the BLOCK_UNITS units at q is a lone CR or LF; q[-1] and
// q[BLOCK_UNITS] are its neighbours. Branch-free, and too long to be
// unrolled whole, so that it compiles to a few vector compares.
bool anyLoneBreak(const char16_t* q) {
  unsigned any = 0;
  for (int k = 0; k < BLOCK_UNITS; ++k) {
    any |= static_cast<unsigned>(q[k] == CR) & static_cast<unsigned>(q[k + 1] != LF);
    any |= static_cast<unsigned>(q[k] == LF) & static_cast<unsigned>(q[k - 1] != CR);
  }
  return any != 0;
}

// The pieces a text goes into the widget in: up to the next lone CR or LF
// (which becomes CR LF), or SEGMENT_UNITS units without cutting a surrogate
// pair. CR LF needs no change and stays inside a piece. Each piece is read
// whole before it is handed out, so its bytes may be written over it.
class Pieces {
 public:
  struct Piece {
    const char16_t* begin;
    const char16_t* end;
    bool breakAfter;  // a lone CR or LF followed, and was taken with it
  };

  Pieces(const char16_t* begin, const char16_t* end) : p_(begin), end_(end) {}

  bool done() const { return p_ == end_; }
  const char16_t* position() const { return p_; }
  // The unit before position(), as it was; 0 at the start.
  char16_t previous() const { return previous_; }
  const char16_t* end() const { return end_; }
  // The text ends (at a zero unit) at `end`, or after the last piece.
  void endAt(const char16_t* end) {
    end_ = end;
    ended_ = true;
  }
  void stop() { endAt(p_); }
  bool ended() const { return ended_; }

  Piece next() {
    const char16_t* const first = p_;
    const char16_t* const limit = first + std::min<std::size_t>(end_ - first, SEGMENT_UNITS);
    const char16_t* q = first;
    if (q < limit && !lone(q, previous_)) ++q;
    // A block at a time while its units have neighbours on both sides.
    while (q > first && limit - q >= BLOCK_UNITS && q + BLOCK_UNITS < end_) {
      if (anyLoneBreak(q)) break;
      q += BLOCK_UNITS;
    }
    while (q > first && q < limit && !lone(q, q[-1])) ++q;
    const bool breakAfter = q < limit && lone(q, q > first ? q[-1] : previous_);
    if (!breakAfter && q == limit && q < end_ && q - first > 1 && isHighSurrogate(q[-1])) --q;
    if (breakAfter) {
      previous_ = *q;
      p_ = q + 1;
    } else {
      previous_ = q > first ? q[-1] : previous_;
      p_ = q;
    }
    return {first, q, breakAfter};
  }

 private:
  bool lone(const char16_t* p, char16_t before) const {
    return (*p == CR && (p + 1 == end_ || p[1] != LF)) || (*p == LF && before != CR);
  }

  const char16_t* p_;
  const char16_t* end_;
  char16_t previous_ = 0;  // the unit before p_, as it was
  bool ended_ = false;
};

// Encodes a piece and its break at `out`. Returns false, with `out` where
// the bytes end, when a zero unit ended the text inside the piece.
bool encodePiece(const Pieces::Piece& piece, char*& out, Pieces& pieces) {
  const char16_t* stop = piece.end;
  out = encodeUtf8(piece.begin, piece.end, out, stop);
  if (stop != piece.end) {
    pieces.stop();
    return false;
  }
  if (piece.breakAfter) {
    *out++ = '\r';
    *out++ = '\n';
  }
  return true;
}

// Turns the front of the units at `units` into the widget's UTF-8 in
// place, as far as the bytes never overtake the units still to be read:
// always for text in which ASCII, Latin, Greek and Cyrillic letters
// outweigh three-byte characters. Returns the count of bytes at the front.
// `pieces` goes on from the first piece that did not fit.
std::size_t compactInPlace(char16_t* units, Pieces& pieces) {
  char* const bytes = reinterpret_cast<char*>(units);
  std::size_t written = 0;
  // A piece in UTF-8 fits it: three bytes a unit at most, and a break.
  // Only while the part is made, and only where a piece may not fit.
  std::unique_ptr<char[]> scratch;
  const std::size_t scratchBytes =
      3 * std::min<std::size_t>(pieces.end() - pieces.position(), SEGMENT_UNITS) + 2;
  while (!pieces.done()) {
    const auto slack = static_cast<std::size_t>(2 * (pieces.position() - units)) - written;
    const Pieces before = pieces;
    const Pieces::Piece piece = pieces.next();
    const auto size = static_cast<std::size_t>(piece.end - piece.begin);
    char* out = bytes + written;
    // The encoder stores eight bytes at a time: with that much room to
    // spare per unit, it cannot reach a unit before reading it.
    if (slack >= size + 8) {
      if (!encodePiece(piece, out, pieces)) return static_cast<std::size_t>(out - bytes);
    } else {
      if (!scratch) scratch.reset(new (std::nothrow) char[scratchBytes]);
      char* encoded = scratch.get();
      const bool more = encoded != nullptr && encodePiece(piece, encoded, pieces);
      const auto count = static_cast<std::size_t>(encoded - scratch.get());
      // The piece is made again where the rest goes.
      if (!scratch || written + count > static_cast<std::size_t>(2 * (pieces.position() - units))) {
        pieces = before;
        break;
      }
      std::memcpy(out, scratch.get(), count);
      out += count;
      if (!more) return static_cast<std::size_t>(out - bytes);
    }
    written = static_cast<std::size_t>(out - bytes);
  }
  return written;
}

// Parts of a text start where no CR or high surrogate comes just before,
// so that no CR LF or pair is cut and each part's pieces are the ones the
// whole text's would be. A start is looked for this far past its place.
constexpr std::size_t START_SEARCH = 64;

// As a file's ranges: a millisecond's work or so for each part.
constexpr std::size_t LEAST_PART_UNITS = std::size_t{1} << 19;

// Bytes made in place that are handed over by pages rather than copied:
// below this a copy costs no more than putting the bytes in line with the
// pages they go to.
constexpr std::size_t LEAST_MOVED_BYTES = std::size_t{64} << 10;

// A part of the text, made in place in its own units at once with the
// others; what did not fit goes straight into the widget's buffer after it.
struct Part {
  Part(char16_t* from, char16_t* to) : begin(from), end(to), pieces(from, to) {}

  char16_t* begin;
  char16_t* end;
  Pieces pieces;
  std::size_t compacted = 0;  // bytes made in place at begin
  std::size_t bytes = 0;      // all of the part's bytes
  std::size_t offset = 0;     // where they go in the widget's buffer
  std::size_t lineBreaks = 0;
};

std::vector<Part> partsOf(Text& text, const Sharing& sharing) {
  char16_t* const units = text.data();
  const std::size_t size = text.size();
  const std::size_t count =
      partsFor(size, {sharing.threads, std::max(sharing.leastPart, START_SEARCH)});
  // Parts start at whole pages of units where they can: an ASCII text's
  // bytes then lie at the same place within a page as where they go, and
  // change hands without being moved in line first.
  const std::size_t page = std::max<std::size_t>(1, os::movablePageSize());
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < count; ++k) {
    std::size_t start = size * k / count;
    if (start >= page) start -= start % page;
    const std::size_t last = start + START_SEARCH;
    while (start < last && (units[start - 1] == CR || isHighSurrogate(units[start - 1]))) ++start;
    if (start < last && start > starts.back()) starts.push_back(start);
  }
  std::vector<Part> parts;
  parts.reserve(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k)
    parts.emplace_back(units + starts[k],
                       k + 1 < starts.size() ? units + starts[k + 1] : units + size);
  return parts;
}

// The bytes a part makes, and whether the text ends in it (at a zero
// unit). Where it did not all fit in place, the rest is counted.
std::size_t partBytes(Part& part, bool& last) {
  std::size_t bytes = part.compacted;
  if (!part.pieces.done()) {
    std::size_t zeros = 0;
    const char16_t* const rest = part.pieces.position();
    const char16_t before = part.pieces.previous();
    const std::size_t restBytes =
        widgetBytes({rest, std::size_t(part.pieces.end() - rest)}, before, zeros);
    if (zeros > 0) part.pieces.endAt(std::find(rest, part.pieces.end(), u'\0'));
    bytes += zeros > 0 ? widgetBytes({rest, std::size_t(part.pieces.end() - rest)}, before, zeros)
                       : restBytes;
  }
  last = part.pieces.ended();
  return bytes;
}

// The LF bytes in [p, end): every break is CR LF in the widget's bytes, and
// LF is in nothing else. Counted in blocks of byte-sized sums, which the
// compiler turns into vector compares (std::count does not).
std::size_t lineFeeds(const char* p, const char* const end) {
  constexpr int WIDTH = 32;
  constexpr int ROUNDS = 255;  // what a byte-sized sum can hold
  std::size_t count = 0;
  while (end - p >= WIDTH * ROUNDS) {
    unsigned char sums[WIDTH] = {};
    for (int round = 0; round < ROUNDS; ++round, p += WIDTH) {
      for (int i = 0; i < WIDTH; ++i)
        sums[i] = static_cast<unsigned char>(sums[i] + (p[i] == '\n'));
    }
    for (const unsigned char sum : sums) count += sum;
  }
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

// Bytes copied at a time where a part's bytes are copied rather than handed
// over, each chunk's source given back once copied.
constexpr std::size_t COPY_CHUNK = std::size_t{1} << 20;

// Copies `size` bytes from the part's own memory at `from` to `out`, giving
// back each chunk's pages once copied, so that the text and its copy are
// never both held whole.
void copyGivingBack(char* out, char* from, std::size_t size) {
  const std::uintptr_t page = std::max<std::size_t>(os::movablePageSize(), 4096);
  char* given = from;  // what lies before has been given back
  for (std::size_t at = 0; at < size;) {
    const std::size_t chunk = std::min(COPY_CHUNK, size - at);
    std::memcpy(out + at, from + at, chunk);
    at += chunk;
    os::releasePages(given, static_cast<std::size_t>(from + at - given));
    given = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(from + at) & ~(page - 1));
  }
}

// Puts a part's bytes at `out`: those made in place by handing their pages
// over where it can (first moved in line with the pages they go to, within
// the part's own units as far as they are read), else by a copy; then the
// rest encoded there. Counts its line breaks.
void placePart(Part& part, char* const out, bool movable) {
  char* const own = reinterpret_cast<char*>(part.begin);
  // Bytes of the part's own that hold nothing still to be read.
  const auto free = static_cast<std::size_t>(2 * (part.pieces.position() - part.begin));
  const std::size_t page = os::movablePageSize();
  bool handedOver = false;
  if (movable && page > 0 && part.compacted >= LEAST_MOVED_BYTES) {
    const std::size_t shift =
        (reinterpret_cast<std::uintptr_t>(out) - reinterpret_cast<std::uintptr_t>(own)) % page;
    if (part.compacted + shift <= free) {
      std::memmove(own + shift, own, part.compacted);
      os::moveBytes(out, own + shift, part.compacted);
      handedOver = true;
    }
  }
  if (!handedOver) {
    // What the bytes did not fill is given back before they are copied.
    os::releasePages(own + part.compacted, free - part.compacted);
    copyGivingBack(out, own, part.compacted);
  }
  char* end = out + part.compacted;
  // The rest, from where the bytes would have overtaken the units.
  while (!part.pieces.done()) encodePiece(part.pieces.next(), end, part.pieces);
  part.lineBreaks = lineFeeds(out, end);
}

}  // namespace

Sharing sharingForWidgetText() { return sharingForProcessors(LEAST_PART_UNITS); }

std::size_t leastMovableForWidgetText() { return os::leastMovableBuffer(); }

WidgetText writeWidgetUtf8(Text text, const Sharing& sharing, std::size_t leastMovable,
                           const std::function<char*(std::size_t bytes)>& room) {
  std::vector<Part> parts = partsOf(text, sharing);
  runInParallel(parts.size(), sharing.threads, [&](std::size_t k, std::size_t) {
    Part& part = parts[k];
    part.compacted = compactInPlace(part.begin, part.pieces);
  });
  std::size_t total = 0;
  std::size_t used = 0;
  for (bool last = false; used < parts.size() && !last; ++used) {
    parts[used].offset = total;
    parts[used].bytes = partBytes(parts[used], last);
    total += parts[used].bytes;
  }
  if (total == 0) return {};
  char* const out = room(total);
  const bool movable = total >= leastMovable && text.capacity() >= leastMovable / sizeof(char16_t);
  runInParallel(used, sharing.threads, [&](std::size_t k, std::size_t) {
    placePart(parts[k], out + parts[k].offset, movable);
  });
  // Only once every part is placed: giving pages back holds up the page
  // moves of the parts still being placed.
  runInParallel(parts.size(), sharing.threads, [&](std::size_t k, std::size_t) {
    os::releasePages(parts[k].begin, 2 * static_cast<std::size_t>(parts[k].end - parts[k].begin));
  });
  WidgetText made{total, 0};
  for (std::size_t k = 0; k < used; ++k) made.lineBreaks += parts[k].lineBreaks;
  return made;
}

Text fromWidgetUtf8(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // Never more units than bytes, but for lone CR or LF breaks, which grow.
  Text result(bytes.size(), u'\0');
  std::size_t used = 0;
  while (p < end) {
    // The bytes up to the next line break go through the shared codec;
    // every break, whatever its form, comes back as CR LF.
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    char16_t* out = result.data() + used;
    const char* stop = decodeUtf8(p, q, out);
    used = static_cast<std::size_t>(out - result.data());
    if (stop != q) {  // a zero byte is a character of the widget's text
      result[used++] = u'\0';
      p = stop + 1;
      continue;
    }
    p = q;
    if (p == end) break;
    const bool crLf = *p == '\r' && p + 1 < end && p[1] == '\n';
    p += crLf ? 2 : 1;
    const std::size_t needed = used + 2 + static_cast<std::size_t>(end - p);
    if (needed > result.size()) result.resize(needed + needed / 4);
    result[used++] = CR;
    result[used++] = LF;
  }
  result.resize(used);
  return result;
}

}  // namespace kit::core
