#include "kit/core/widget_utf8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core/utf16.h"
#include "kit/core/utf8_codec.h"
#include "kit/os/memory_hints.h"

namespace kit::core {
namespace {

constexpr char16_t CR = 0x0D;
constexpr char16_t LF = 0x0A;

// Units of a text encoded in one piece at most; the piece's UTF-8 (three
// bytes per unit at most) then fits the chunk's spare room.
constexpr std::size_t SEGMENT_UNITS = 1 << 16;

// The widget's bytes for a text, or a few more: every unit as UTF-8 (a
// surrogate counted as three bytes, so a pair counts six for its four) and
// every lone CR or LF as the CR LF it becomes. One plain pass that the
// compiler vectorises, so that the widget's buffer is allocated once and no
// wider than the text needs. `zeros` counts the zero units met.
std::size_t widgetBytes(std::u16string_view text, std::size_t& zeros) {
  const std::size_t size = text.size();
  zeros = 0;
  if (size == 0) return 0;
  const char16_t* units = text.data();
  std::size_t bytes = 1 + (units[0] >= 0x80) + (units[0] >= 0x800) + (units[0] == LF);
  zeros += units[0] == 0;
  for (std::size_t i = 1; i < size; ++i) {
    const char16_t unit = units[i];
    const char16_t previous = units[i - 1];
    bytes += 1 + (unit >= 0x80) + (unit >= 0x800);
    bytes += (unit == LF && previous != CR) + (previous == CR && unit != LF);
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
// A piece that did not fit is left in `scratch`, its size in `pending`;
// `pieces` goes on after it.
std::size_t compactInPlace(char16_t* units, Pieces& pieces, std::string& scratch,
                           std::size_t& pending) {
  char* const bytes = reinterpret_cast<char*>(units);
  std::size_t written = 0;
  pending = 0;
  while (!pieces.done()) {
    const auto slack = static_cast<std::size_t>(2 * (pieces.position() - units)) - written;
    const Pieces::Piece piece = pieces.next();
    const auto size = static_cast<std::size_t>(piece.end - piece.begin);
    char* out = bytes + written;
    // The encoder stores eight bytes at a time: with that much room to
    // spare per unit, it cannot reach a unit before reading it.
    if (slack >= size + 8) {
      if (!encodePiece(piece, out, pieces)) return static_cast<std::size_t>(out - bytes);
    } else {
      char* encoded = scratch.data();
      const bool more = encodePiece(piece, encoded, pieces);
      const auto count = static_cast<std::size_t>(encoded - scratch.data());
      if (written + count > static_cast<std::size_t>(2 * (pieces.position() - units))) {
        pending = count;
        break;
      }
      std::memcpy(out, scratch.data(), count);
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

constexpr std::size_t LEAST_PART_UNITS = std::size_t{2} << 20;

// A part of the text, made in place in its own units at once with the
// others; what did not fit follows in order, through the chunk.
struct Part {
  // A piece of the part in UTF-8 fits the scratch: three bytes a unit at
  // most, and a break.
  Part(char16_t* from, char16_t* to)
      : begin(from),
        end(to),
        pieces(from, to),
        scratch(3 * std::min<std::size_t>(to - from, SEGMENT_UNITS) + 2, '\0') {}

  char16_t* begin;
  char16_t* end;
  Pieces pieces;
  std::string scratch;
  std::size_t compacted = 0;  // bytes made in place at begin
  std::size_t pending = 0;    // bytes of a piece left in scratch
};

std::vector<Part> partsOf(Text& text, const Sharing& sharing) {
  char16_t* const units = text.data();
  const std::size_t size = text.size();
  const std::size_t count =
      partsFor(size, {sharing.threads, std::max(sharing.leastPart, START_SEARCH)});
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < count; ++k) {
    std::size_t start = size * k / count;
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
  std::size_t bytes = part.compacted + part.pending;
  if (part.pending > 0 || !part.pieces.done()) {
    std::size_t zeros = 0;
    const char16_t* const rest = part.pieces.position();
    const std::size_t restBytes = widgetBytes({rest, std::size_t(part.pieces.end() - rest)}, zeros);
    if (zeros > 0) part.pieces.endAt(std::find(rest, part.pieces.end(), u'\0'));
    bytes +=
        zeros > 0 ? widgetBytes({rest, std::size_t(part.pieces.end() - rest)}, zeros) : restBytes;
  } else {
    // What the part's units held past its bytes is not needed any more.
    char* const front = reinterpret_cast<char*>(part.begin);
    os::releasePages(front + part.compacted,
                     2 * std::size_t(part.end - part.begin) - part.compacted);
  }
  last = part.pieces.ended();
  return bytes;
}

}  // namespace

Sharing sharingForWidgetText() { return sharingForProcessors(LEAST_PART_UNITS); }

void writeWidgetUtf8(Text text, std::size_t chunkBytes, const Sharing& sharing,
                     const std::function<void(std::size_t bytes)>& reserve,
                     const std::function<void(const char* bytes, std::size_t size)>& append) {
  std::vector<Part> parts = partsOf(text, sharing);
  runInParallel(parts.size(), [&](std::size_t k) {
    Part& part = parts[k];
    part.compacted = compactInPlace(part.begin, part.pieces, part.scratch, part.pending);
  });
  std::size_t total = 0;
  std::size_t used = 0;
  for (bool last = false; used < parts.size() && !last; ++used)
    total += partBytes(parts[used], last);
  reserve(total);
  // Never more than three bytes a unit: a short text needs no full chunk.
  std::string chunk(std::min(chunkBytes + 3 * SEGMENT_UNITS, 3 * text.size()) + 2, '\0');
  char* const begin = chunk.data();
  char* out = begin;
  auto flush = [&] {
    if (out != begin) append(begin, static_cast<std::size_t>(out - begin));
    out = begin;
  };
  for (std::size_t k = 0; k < used; ++k) {
    Part& part = parts[k];
    char* const bytes = reinterpret_cast<char*>(part.begin);
    for (std::size_t from = 0; from < part.compacted; from += chunkBytes) {
      const std::size_t size = std::min(chunkBytes, part.compacted - from);
      append(bytes + from, size);
      os::releasePages(bytes + from, size);
    }
    if (part.pending > 0) append(part.scratch.data(), part.pending);
    // The rest, from where the bytes would have overtaken the units.
    while (!part.pieces.done()) {
      // A piece takes three bytes a unit at most, and a break.
      if (static_cast<std::size_t>(out - begin) + 3 * SEGMENT_UNITS + 2 > chunk.size()) flush();
      encodePiece(part.pieces.next(), out, part.pieces);
      if (static_cast<std::size_t>(out - begin) >= chunkBytes) flush();
    }
    flush();
  }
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
