// Ruvo's own numbers: its objects and its command identifiers.
#pragma once

#include "kit/kit.h"

namespace ruvo {

// Objects, numbered per kind.
inline constexpr int MAIN_WINDOW = 0;
inline constexpr int MENU_BAR = 1;
inline constexpr int STATUS_BAR = 0;
inline constexpr int EDITOR_GADGET = 14;
inline constexpr int TEXT_FONT = 20;
inline constexpr int WRITE_FILE_SLOT = 9;
inline constexpr int READ_FILE_SLOT = 16;

// Command identifiers, delivered alike by menu items and shortcuts.
inline constexpr int CMD_OPEN = 1;
inline constexpr int CMD_SAVE = 2;
inline constexpr int CMD_QUIT = 3;
inline constexpr int CMD_INFO = 4;
inline constexpr int CMD_COPY_ALL = 5;
inline constexpr int CMD_PASTE = 6;
inline constexpr int CMD_DATE = 7;
inline constexpr int CMD_ABOUT = 8;

// Key combinations that Copy All and Paste take over once used.
inline constexpr std::int32_t CTRL_C = kit::KEY_CONTROL | 'C';
inline constexpr std::int32_t CTRL_V = kit::KEY_CONTROL | 'V';

}  // namespace ruvo
