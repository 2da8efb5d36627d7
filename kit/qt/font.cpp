// openFont, nativeFontHandle.
#include <algorithm>

#include "kit/core/font_size.h"
#include "kit/qt/qt_kit.h"

namespace kit {

int openFont(int font, const Text& face, int points) {
  auto record = std::make_unique<qt::FontRecord>();
  record->font.setFamily(qt::toQString(face));
  // The character height in pixels for the screen's vertical resolution,
  // never less than one.
  record->font.setPixelSize(std::max(1, core::pointsToPixels(points, qt::state().logicalDpiY)));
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
