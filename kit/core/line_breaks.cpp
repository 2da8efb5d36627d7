/*
 * Counts, rewrites and measures line breaks in single forward passes, and cuts a long text into
 * parts of whole lines. Each pass looks at a neighbouring unit to take CR LF as one break.
 */
#include "kit/core/line_breaks.h"

namespace kit::core {

std::size_t lineCount(std::u16string_view text) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // An LF right after a CR adds nothing, as that CR was counted: "a\r\nb" has 2 lines, an empty
    // text 1.
    if (unit == u'\r' || (unit == u'\n' && (i == 0 || text[i - 1] != u'\r'))) ++lines;
  }
  return lines;
}

Text withCrLfBreaks(std::u16string_view text) {
  Text result;
  // Room for one added unit in sixteen; a text with more lone breaks only makes the string grow
  // again.
  result.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'\r' || unit == u'\n') {
      result += u"\r\n";
      if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      result += unit;
    }
  }
  return result;
}

std::size_t crLfLength(std::u16string_view text) {
  std::size_t length = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair already has its final length, while a lone break gains one unit: "a\nb" goes
    // from 3 to 4.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    else if (text[i] == u'\r' || text[i] == u'\n')
      ++length;
  }
  return length;
}

Text withCrBreaks(std::u16string_view text) {
  Text result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') {
      result += u'\r';
    } else {
      result += text[i];
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    }
  }
  return result;
}

std::size_t partEnd(std::u16string_view text, std::size_t from, std::size_t units,
                    std::size_t lines) {
  // Zero means no break found yet; a real break end is at least from + 1.
  std::size_t lastBreakEnd = 0;
  std::size_t breaks = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool endsBreak =
        unit == u'\n' || (unit == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'));
    const std::size_t taken = i + 1 - from;
    if (endsBreak) {
      if (taken > units && lastBreakEnd) return lastBreakEnd;
      lastBreakEnd = i + 1;
      if (++breaks >= lines || taken >= units) return lastBreakEnd;
    } else if (taken >= units && lastBreakEnd) {
      // The room ran out inside a line, so the part falls back to the last break: "ab\ncdef" with
      // 4 units ends at 3. Without an earlier break the scan goes on to the end of the long line.
      return lastBreakEnd;
    }
  }
  return text.size();
}

}  // namespace kit::core
