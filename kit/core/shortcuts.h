// A window's ordered shortcut table, the key-combination coding, and what
// the kit itself does with keys before and after the table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kit::core {

// The Tab key's virtual-key code.
inline constexpr std::int32_t VK_TAB_KEY = 0x09;

// Command identifiers of the kit's own focus shortcuts, Tab and Shift+Tab,
// which every table starts with. The kit carries them out; they never reach
// the program.
inline constexpr int FOCUS_NEXT_COMMAND = 64001;
inline constexpr int FOCUS_PREVIOUS_COMMAND = 64002;

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Whether a key press belongs to a writable editor that has the focus: Tab
// alone types a tab there, and the shortcut table is not asked.
bool belongsToWritableEditor(std::uint16_t key, Modifiers held);

// Which way one of the kit's own focus commands moves the focus through the
// window's controls, wrapping around; no move for any other command, which
// goes to the program.
enum class FocusMove { Next, Previous };
std::optional<FocusMove> focusMoveOf(int command);

struct Shortcut {
  Modifiers modifiers;
  std::uint16_t key = 0;  // virtual-key code
  std::uint16_t command = 0;
};

// Splits a combination (key code in bits 0-15, Shift/Ctrl/Alt in 16-18).
Shortcut decodeCombination(std::int32_t combination, int command);

class ShortcutTable {
 public:
  // Starts with Tab -> focus forward and Shift+Tab -> focus backward.
  ShortcutTable();

  // Replaces the command of the entry with the same key and modifiers, or
  // appends a new entry.
  void bind(std::int32_t combination, int command);

  // The command for a key pressed with exactly these modifiers held.
  std::optional<int> commandFor(std::uint16_t key, Modifiers held) const;

  const std::vector<Shortcut>& entries() const { return entries_; }

 private:
  std::vector<Shortcut> entries_;
};

}  // namespace kit::core
