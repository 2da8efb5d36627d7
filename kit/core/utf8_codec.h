// UTF-8 <-> UTF-16, and the document reader's byte rules. One codec for
// every platform: files, and paths on systems that name files in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace kit::core {

inline constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// Appends the text up to its first zero unit in UTF-8: one to three bytes per
// unit, four per surrogate pair, EF BF BD for an unpaired surrogate.
void appendUtf8(std::string& bytes, std::u16string_view text);
std::string toUtf8(std::u16string_view text);

// Encodes [begin, end) into `out`, which must have room for three bytes per
// unit. Stops at a zero unit; returns the end of the bytes written and sets
// `stop` to where the input was left (end, or the zero unit). A high
// surrogate at end - 1 counts as unpaired: callers that cut a text in
// pieces must not cut between the two halves of a pair.
char* encodeUtf8(const char16_t* begin, const char16_t* end, char* out, const char16_t*& stop);

// Decodes [begin, end) into `out`, which must have room for one unit per
// byte, with one U+FFFD per maximal ill-formed subpart. Stops at a zero
// byte; returns where it stopped (end, or the zero byte).
const char* decodeUtf8(const char* begin, const char* end, char16_t*& out);

// Decodes UTF-8 up to its first zero byte, with one U+FFFD per maximal
// ill-formed subpart (a lead byte with only part of the continuation bytes
// it needs, an overlong form, an encoded surrogate, a value past U+10FFFF,
// a stray continuation byte).
Text fromUtf8(std::string_view bytes);

// The bytes of the document unit that `byte` starts (see DocumentDecoder):
// 2, 3 or 4 for a lead byte C0-DF, E0-EF or F0-F7, and 1 for any other.
constexpr std::size_t documentUnitBytes(unsigned char byte) {
  if (byte < 0xC0 || byte > 0xF7) return 1;
  return byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// Reads a document file's bytes, fed in pieces as they arrive:
// - a byte below 0x80 passes; 0x00 ends the document;
// - a lead byte C0-DF, E0-EF or F0-F7 takes the next 1, 2 or 3 bytes along
//   whatever they are, and the unit is decoded as UTF-8 (U+FFFD per maximal
//   ill-formed subpart, a zero byte inside it ends the document);
// - a unit that the end of the file cuts short is dropped;
// - any other byte (80-BF, F8-FF) becomes "?".
// The text grows by at most one unit per byte fed.
class DocumentDecoder {
 public:
  explicit DocumentDecoder(Text& text) : text_(text) {}

  // Decodes the next bytes of the file. Returns false once the document has
  // ended at a zero byte; later bytes are ignored.
  bool feed(const char* data, std::size_t size);

  // The same into the caller's memory at `out`, which is moved past the
  // units decoded. Over the decoder's life it never writes more units than
  // bytes fed, nor past that count even for a moment, so memory that has
  // room for one unit per byte may be filled in place.
  bool feedInto(const char* data, std::size_t size, char16_t*& out);

  // The end of the file: a unit still waiting for bytes is dropped.
  void finish() { pendingSize_ = 0; }

  bool ended() const { return ended_; }

 private:
  // Decodes the units that start in [p, blockEnd); they may take bytes up
  // to `end`, and one that `end` cuts short waits in pending_. Returns
  // where it stopped.
  const unsigned char* feedBlock(const unsigned char* p, const unsigned char* blockEnd,
                                 const unsigned char* end, char16_t*& out);

  Text& text_;
  unsigned char pending_[4] = {};
  std::size_t pendingSize_ = 0;
  std::size_t pendingNeed_ = 0;
  bool ended_ = false;
};

// The whole document rule on bytes already in memory.
Text decodeDocument(std::string_view bytes);

}  // namespace kit::core
