#include "kit/core/utf8_codec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kit::core {
namespace {

using Byte = unsigned char;

constexpr std::uint64_t BYTE_ONES = 0x0101010101010101ULL;
constexpr std::uint64_t BYTE_HIGHS = 0x8080808080808080ULL;
constexpr std::uint64_t UNIT_ONES = 0x0001000100010001ULL;
constexpr std::uint64_t UNIT_NOT_ASCII = 0xFF80FF80FF80FF80ULL;

// The ASCII fast paths test 16 bytes (or 8 units) at a time, two words at
// once: a lane is plain ASCII when neither it nor it minus one has a bit
// outside the ASCII range, which rules out zero and everything from 0x80.
inline std::uint64_t loadWord(const void* from) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

// How many of the 16 bytes at p, from the first, are plain ASCII. The
// lowest flagged lane is exact (no borrow reaches it), so on little-endian
// machines the count of trailing zero bits finds it.
inline std::size_t asciiPrefix(const Byte* p) {
  const std::uint64_t a = loadWord(p);
  const std::uint64_t b = loadWord(p + 8);
  const std::uint64_t flagsA = (a | (a - BYTE_ONES)) & BYTE_HIGHS;
  const std::uint64_t flagsB = (b | (b - BYTE_ONES)) & BYTE_HIGHS;
  if ((flagsA | flagsB) == 0) return 16;
  if constexpr (std::endian::native == std::endian::little) {
    if (flagsA != 0) return static_cast<std::size_t>(std::countr_zero(flagsA)) / 8;
    return 8 + static_cast<std::size_t>(std::countr_zero(flagsB)) / 8;
  } else {
    std::size_t count = 0;
    while (p[count] != 0 && p[count] < 0x80) ++count;
    return count;
  }
}

// The same for the 8 units at p.
inline std::size_t asciiUnitPrefix(const char16_t* p) {
  const std::uint64_t a = loadWord(p);
  const std::uint64_t b = loadWord(p + 4);
  const std::uint64_t flagsA = (a | (a - UNIT_ONES)) & UNIT_NOT_ASCII;
  const std::uint64_t flagsB = (b | (b - UNIT_ONES)) & UNIT_NOT_ASCII;
  if ((flagsA | flagsB) == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) {
    if (flagsA != 0) return static_cast<std::size_t>(std::countr_zero(flagsA)) / 16;
    return 4 + static_cast<std::size_t>(std::countr_zero(flagsB)) / 16;
  } else {
    std::size_t count = 0;
    while (p[count] != 0 && p[count] < 0x80) ++count;
    return count;
  }
}

// Fixed-length loops that the compiler turns into vector unpack and pack.
// The copies into locals matter: a store through the output may alias the
// input (one of them is a char type), which would keep it byte by byte.
inline void widenSixteen(const Byte* p, char16_t* out) {
  Byte in[16];
  std::memcpy(in, p, sizeof in);
  char16_t wide[16];
  for (int i = 0; i < 16; ++i) wide[i] = in[i];
  std::memcpy(out, wide, sizeof wide);
}

inline void narrowEight(const char16_t* p, char* out) {
  char16_t in[8];
  std::memcpy(in, p, sizeof in);
  char narrow[8];
  for (int i = 0; i < 8; ++i) narrow[i] = static_cast<char>(in[i]);
  std::memcpy(out, narrow, sizeof narrow);
}

// The ASCII run at p, copied as units while at least sixteen bytes are
// left: sixteen units are stored and only the ASCII ones kept, the rest is
// overwritten next. The output never runs ahead of the input, so the store
// stays inside the room the caller gave for the bytes.
inline void widenAscii(const Byte*& p, const Byte* end, char16_t*& out) {
  while (end - p >= 16) {
    const std::size_t plain = asciiPrefix(p);
    widenSixteen(p, out);
    p += plain;
    out += plain;
    if (plain < 16) return;
  }
}

// The ASCII run at p, copied as bytes while at least eight units are left:
// eight bytes are stored and only the ASCII ones kept; the output has three
// bytes of room per unit, so the store fits.
inline void narrowAscii(const char16_t*& p, const char16_t* end, char*& out) {
  while (end - p >= 8) {
    const std::size_t plain = asciiUnitPrefix(p);
    narrowEight(p, out);
    p += plain;
    out += plain;
    if (plain < 8) return;
  }
}

// Decodes the sequence that starts at p (a byte from 0x80) and ends by `end`
// at the latest: its character, or one U+FFFD for its maximal ill-formed
// subpart. Returns the bytes used.
inline std::size_t decodeSequence(const Byte* p, const Byte* end, char16_t*& out) {
  const Byte lead = p[0];
  const std::size_t available = static_cast<std::size_t>(end - p);
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (available >= 2 && (p[1] & 0xC0) == 0x80) {
      *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
      return 2;
    }
    *out++ = REPLACEMENT_CHARACTER;
    return 1;
  }
  // The second byte's range excludes overlong forms (E0, F0), encoded
  // surrogates (ED) and values past U+10FFFF (F4).
  unsigned low = 0x80;
  unsigned high = 0xBF;
  std::size_t length;
  std::uint32_t value;
  if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *out++ = REPLACEMENT_CHARACTER;  // C0, C1, F5-FF or a stray continuation byte
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == available || p[i] < low || p[i] > high) {
      *out++ = REPLACEMENT_CHARACTER;
      return i;
    }
    value = (value << 6) | (p[i] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  if (value < 0x10000) {
    *out++ = static_cast<char16_t>(value);
  } else {
    value -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (value >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
  }
  return length;
}

// Decodes [p, end) as UTF-8. Returns where it stopped: end, or a zero byte.
// An ASCII run is looked for only where an ASCII byte stands: in text of
// other scripts most characters follow one of their own, and the probe
// would be spent on each.
const Byte* decodeRun(const Byte* p, const Byte* end, char16_t*& out) {
  while (p < end) {
    if (*p >= 0x80) {
      p += decodeSequence(p, end, out);
      continue;
    }
    widenAscii(p, end, out);
    if (p == end) break;
    if (*p < 0x80) {
      if (*p == 0) return p;
      *out++ = *p++;
    }
  }
  return p;
}

// A document unit (a lead byte and the bytes it took along) decodes on its
// own: the byte after it is never a continuation byte once the stray ones
// have become "?", so no sequence reaches past the unit. False when the
// unit holds a zero byte.
inline bool decodeUnit(const Byte* unit, std::size_t length, char16_t*& out) {
  const Byte* end = unit + length;
  const std::size_t used = decodeSequence(unit, end, out);
  if (used == length) return true;
  return decodeRun(unit + used, end, out) == end;
}

constexpr std::size_t FEED_BLOCK = 4096;

}  // namespace

char* encodeUtf8(const char16_t* p, const char16_t* end, char* out, const char16_t*& stop) {
  while (p < end) {
    // As in decodeRun: an ASCII run only where an ASCII unit stands.
    if (*p < 0x80) {
      narrowAscii(p, end, out);
      if (p == end) break;
    }
    const unsigned unit = *p;
    if (unit < 0x80) {
      if (unit == 0) break;
      *out++ = static_cast<char>(unit);
      ++p;
    } else if (unit < 0x800) {
      *out++ = static_cast<char>(0xC0 | (unit >> 6));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
      ++p;
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      *out++ = static_cast<char>(0xE0 | (unit >> 12));
      *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
      ++p;
    } else if (unit <= 0xDBFF && end - p >= 2 && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      const std::uint32_t value = 0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (value >> 18));
      *out++ = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (value & 0x3F));
      p += 2;
    } else {
      *out++ = static_cast<char>(0xEF);  // an unpaired surrogate: U+FFFD
      *out++ = static_cast<char>(0xBF);
      *out++ = static_cast<char>(0xBD);
      ++p;
    }
  }
  stop = p;
  return out;
}

void appendUtf8(std::string& bytes, std::u16string_view text) {
  const std::size_t start = bytes.size();
  bytes.resize(start + 3 * text.size());
  const char16_t* stop = nullptr;
  char* end = encodeUtf8(text.data(), text.data() + text.size(), bytes.data() + start, stop);
  bytes.resize(static_cast<std::size_t>(end - bytes.data()));
}

std::string toUtf8(std::u16string_view text) {
  std::string bytes;
  appendUtf8(bytes, text);
  return bytes;
}

const char* decodeUtf8(const char* begin, const char* end, char16_t*& out) {
  const Byte* stop =
      decodeRun(reinterpret_cast<const Byte*>(begin), reinterpret_cast<const Byte*>(end), out);
  return reinterpret_cast<const char*>(stop);
}

Text fromUtf8(std::string_view bytes) {
  // Never more units than bytes.
  Text text(bytes.size(), u'\0');
  char16_t* out = text.data();
  const auto* begin = reinterpret_cast<const Byte*>(bytes.data());
  decodeRun(begin, begin + bytes.size(), out);
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

bool DocumentDecoder::feed(const char* data, std::size_t size) {
  // Each block's text goes through a small scratch buffer, so the text only
  // ever holds what was decoded and needs no upper bound in memory. A unit
  // still waiting for bytes adds at most its own bytes to a block's units.
  char16_t scratch[FEED_BLOCK + 8];
  do {
    const std::size_t block = std::min(size, FEED_BLOCK);
    char16_t* out = scratch;
    const bool more = feedInto(data, block, out);
    text_.append(scratch, static_cast<std::size_t>(out - scratch));
    if (!more) return false;
    data += block;
    size -= block;
  } while (size > 0);
  return true;
}

bool DocumentDecoder::feedInto(const char* data, std::size_t size, char16_t*& out) {
  if (ended_) return false;
  const auto* p = reinterpret_cast<const Byte*>(data);
  const Byte* end = p + size;
  if (pendingSize_ != 0) {
    const std::size_t taken = std::min(pendingNeed_ - pendingSize_, size);
    std::memcpy(pending_ + pendingSize_, p, taken);
    pendingSize_ += taken;
    p += taken;
    if (pendingSize_ < pendingNeed_) return true;
    pendingSize_ = 0;
    ended_ = !decodeUnit(pending_, pendingNeed_, out);
  }
  if (p < end && !ended_) feedBlock(p, end, end, out);
  return !ended_;
}

const unsigned char* DocumentDecoder::feedBlock(const Byte* p, const Byte* blockEnd,
                                                const Byte* end, char16_t*& out) {
  while (p < blockEnd) {
    // As in decodeRun: an ASCII run only where an ASCII byte stands.
    if (*p < 0x80) {
      widenAscii(p, blockEnd, out);
      if (p >= blockEnd) break;
    }
    const Byte byte = *p;
    if (byte < 0x80) {
      if (byte == 0) {
        ended_ = true;
        return p;
      }
      *out++ = byte;
      ++p;
    } else if (const std::size_t length = documentUnitBytes(byte); length > 1) {
      const auto available = static_cast<std::size_t>(end - p);
      if (available < length) {
        std::memcpy(pending_, p, available);
        pendingSize_ = available;
        pendingNeed_ = length;
        return end;
      }
      if (!decodeUnit(p, length, out)) {
        ended_ = true;
        return p;
      }
      p += length;
    } else {
      *out++ = u'?';
      ++p;
    }
  }
  return p;
}

Text decodeDocument(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size());
  DocumentDecoder decoder(text);
  decoder.feed(bytes.data(), bytes.size());
  decoder.finish();
  return text;
}

}  // namespace kit::core
