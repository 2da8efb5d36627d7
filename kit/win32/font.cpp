// openFont and nativeFontHandle: point sizes converted with the screen's
// vertical resolution read at kit start.
#include "kit/core/font_size.h"
#include "kit/win32/win32_kit.h"

namespace kit {

using namespace win32;

int openFont(int font, const Text& face, int points) {
  KitState& kit = state();
  // Negative: the character height, not the cell height.
  const int height = -core::pointsToPixels(points, kit.logicalDpiY);
  HFONT handle =
      CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, wide(face));
  if (!handle) {
    kit.fonts.remove(font);
    return 0;
  }
  auto made = std::make_unique<FontRecord>();
  made->handle.reset(handle);
  kit.fonts.put(font, std::move(made));
  return 1;
}

NativeHandle nativeFontHandle(int font) {
  FontRecord* found = state().fonts.find(font);
  return found ? found->handle.get() : nullptr;
}

}  // namespace kit
