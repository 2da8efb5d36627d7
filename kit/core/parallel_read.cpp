#include "kit/core/parallel_read.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "kit/core/utf8_codec.h"
#include "kit/os/memory_hints.h"

namespace kit::core {
namespace {

using Byte = unsigned char;

// Bytes asked of the system at once by each thread.
constexpr std::size_t READ_PIECE = std::size_t{1} << 18;

// How far past its nominal place a range may start: the first place where
// a unit of the document starts is always within a few bytes in text, but
// need not be in arbitrary bytes.
constexpr std::size_t START_SEARCH = 64;

// A range takes about a millisecond: long enough that starting a thread
// is cheap beside it, short enough that a 10 MB file has one for each.
constexpr std::size_t LEAST_RANGE_BYTES = std::size_t{1} << 20;

// Whether a unit starts right after the three bytes at `before`: none of
// them is a lead byte that takes bytes along up to there or further.
bool unitStartsAfter(const Byte* before) {
  return documentUnitBytes(before[2]) <= 1 && documentUnitBytes(before[1]) <= 2 &&
         documentUnitBytes(before[0]) <= 3;
}

// The first unit start from `nominal` on, within START_SEARCH bytes and
// before `size`; 0 when there is none there.
std::uint64_t unitStartFrom(os::NativeFile& file, std::uint64_t nominal, std::uint64_t size) {
  Byte bytes[3 + START_SEARCH];
  const std::uint64_t from = nominal - 3;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, size - from));
  const std::ptrdiff_t got = file.readAt(from, bytes, wanted);
  if (got < 0) throw std::runtime_error("read failed");
  for (std::ptrdiff_t i = 3; i < got; ++i) {
    if (unitStartsAfter(bytes + i - 3)) return from + static_cast<std::uint64_t>(i);
  }
  return 0;
}

struct Range {
  Range(std::uint64_t from, std::uint64_t to, Text& text) : begin(from), end(to), decoder(text) {}

  std::uint64_t begin;
  std::uint64_t end;
  DocumentDecoder decoder;
  std::size_t units = 0;
  bool ended = false;     // a zero byte ended the document in it
  bool cutShort = false;  // the file ended before the range did
  bool failed = false;    // the system could not read it
  // Where its units go once the ranges close up, and in which wave.
  std::size_t closedAt = 0;
  std::size_t wave = 0;
};

// Decodes a range's bytes into `out`, which has room for one unit per byte,
// reading them into `buffer`, of READ_PIECE bytes.
void decodeRange(os::NativeFile& file, Range& range, char* buffer, char16_t* out) {
  char16_t* const first = out;
  for (std::uint64_t at = range.begin; at < range.end;) {
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(READ_PIECE, range.end - at));
    const std::ptrdiff_t got = file.readAt(at, buffer, wanted);
    range.failed = got < 0;
    range.cutShort = got == 0;
    if (got <= 0) break;
    // The room for its units is fresh: backed at once, not a fault a page.
    os::preparePages(out, static_cast<std::size_t>(got) * sizeof(char16_t));
    if (!range.decoder.feedInto(buffer, static_cast<std::size_t>(got), out)) {
      range.ended = true;
      break;
    }
    at += static_cast<std::uint64_t>(got);
  }
  range.units = static_cast<std::size_t>(out - first);
}

// Moves each of the first `reached` ranges down to where the ones before it
// end, in waves: a range moves once every range whose units lie where it
// goes has moved, at once with the others of its wave, so that the fresh
// pages it goes to are faulted in on every thread rather than on one. What
// lies past the text's end (`total` units and its closing zero) is given
// back as its range moves, and the ranges the document does not reach are
// given back whole in the first wave, so that closing up never holds the
// ranges' whole reach (twice a text of other scripts) at the same time.
void closeUp(std::vector<Range>& ranges, std::size_t reached, std::size_t total,
             std::size_t threads, char16_t* units) noexcept {
  std::size_t closed = 0;
  std::size_t waves = 1;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    Range& range = ranges[k];
    range.closedAt = closed;
    range.wave = 0;
    if (k >= reached) continue;
    closed += range.units;
    for (std::size_t j = 0; j < k; ++j) {
      const auto from = static_cast<std::size_t>(ranges[j].begin);
      if (from < range.closedAt + range.units && range.closedAt < from + ranges[j].units)
        range.wave = std::max(range.wave, ranges[j].wave + 1);
    }
    waves = std::max(waves, range.wave + 1);
  }
  for (std::size_t wave = 0; wave < waves; ++wave) {
    const auto inWave = static_cast<std::size_t>(std::count_if(
        ranges.begin(), ranges.end(), [wave](const Range& range) { return range.wave == wave; }));
    runInParallel(ranges.size(), std::min(threads, inWave), [&](std::size_t k, std::size_t) {
      const Range& range = ranges[k];
      if (range.wave != wave) return;
      const auto begin = static_cast<std::size_t>(range.begin);
      if (k < reached && range.closedAt != begin)
        std::memmove(units + range.closedAt, units + begin, range.units * sizeof(char16_t));
      const std::size_t from = std::max(total + 1, begin);
      const auto end = static_cast<std::size_t>(range.end);
      if (end > from) os::releasePages(units + from, (end - from) * sizeof(char16_t));
    });
  }
}

// Decodes every range at once on up to `threads` threads, each reading
// into its own READ_PIECE bytes of `buffers`, and closes them up as far as
// the document goes. Returns the count of units, or nothing when the system
// could not read a range that the document reaches.
std::size_t decodeAll(os::NativeFile& file, std::vector<Range>& ranges, char* buffers,
                      std::size_t threads, char16_t* units, bool& failed, bool& stopped) noexcept {
  runInParallel(ranges.size(), threads, [&](std::size_t k, std::size_t worker) {
    decodeRange(file, ranges[k], buffers + worker * READ_PIECE,
                units + static_cast<std::size_t>(ranges[k].begin));
  });
  std::size_t total = 0;
  std::size_t reached = 0;
  while (reached < ranges.size()) {
    const Range& range = ranges[reached++];
    if (range.failed) {
      failed = true;
      return 0;
    }
    total += range.units;
    if (range.ended || range.cutShort) {
      stopped = true;
      break;
    }
  }
  closeUp(ranges, reached, total, threads, units);
  return total;
}

}  // namespace

Sharing sharingForFiles() { return sharingForProcessors(LEAST_RANGE_BYTES); }

bool readDocumentInParallel(os::NativeFile& file, std::uint64_t size, Text& text,
                            const Sharing& sharing) {
  if (size > text.max_size()) return false;
  const std::size_t count = partsFor(static_cast<std::size_t>(size),
                                     {sharing.threads, std::max(sharing.leastPart, START_SEARCH)});
  if (count < 2 || !text.empty() || text.capacity() < size) return false;
  std::vector<std::uint64_t> starts{0};
  for (std::size_t k = 1; k < count; ++k) {
    const std::uint64_t start = unitStartFrom(file, size * k / count, size);
    if (start > starts.back()) starts.push_back(start);
  }
  if (starts.size() < 2) return false;
  std::vector<Range> ranges;
  ranges.reserve(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k)
    ranges.emplace_back(starts[k], k + 1 < starts.size() ? starts[k + 1] : size, text);
  // A buffer for each thread that reads, not for each range: a thread may
  // read several.
  const std::size_t threads = std::clamp<std::size_t>(sharing.threads, 1, ranges.size());
  const std::unique_ptr<char[]> buffers(new char[threads * READ_PIECE]);
  bool failed = false;
  bool stopped = false;
  // The room is there already, so no allocation can fail; the units are
  // written before they are read.
  text.resize_and_overwrite(static_cast<std::size_t>(size), [&](char16_t* units, std::size_t) {
    return decodeAll(file, ranges, buffers.get(), threads, units, failed, stopped);
  });
  if (failed) throw std::runtime_error("read failed");
  if (stopped) return true;
  // The file may have grown since its size was asked: the rest follows as
  // it would have, the last range's decoder going on where it stopped.
  Range& last = ranges.back();
  char* const buffer = buffers.get();
  for (std::uint64_t at = size;;) {
    const std::ptrdiff_t got = file.readAt(at, buffer, READ_PIECE);
    if (got < 0) throw std::runtime_error("read failed");
    if (got == 0 || !last.decoder.feed(buffer, static_cast<std::size_t>(got))) break;
    at += static_cast<std::uint64_t>(got);
  }
  last.decoder.finish();
  return true;
}

}  // namespace kit::core
