// openFont, nativeFontHandle.
#include "kit/qt/qt_kit.h"

namespace kit::qt {
namespace {

// The nearest whole number of value * numerator / denominator, halves away
// from zero, as the system's MulDiv rounds.
int mulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

}  // namespace kit::qt

namespace kit {

int openFont(int font, const Text& face, int points) {
  auto record = std::make_unique<qt::FontRecord>();
  record->font.setFamily(qt::toQString(face));
  // The character height in pixels for the screen's vertical resolution.
  record->font.setPixelSize(std::max(1, qt::mulDiv(points, qt::state().logicalDpiY, 72)));
  record->font.setWeight(QFont::Normal);
  record->font.setItalic(false);
  record->font.setUnderline(false);
  record->font.setStrikeOut(false);
  qt::state().fonts.put(font, std::move(record));
  return 1;
}

NativeHandle nativeFontHandle(int font) {
  qt::FontRecord* record = qt::state().fonts.find(font);
  return record ? &record->font : nullptr;
}

}  // namespace kit
