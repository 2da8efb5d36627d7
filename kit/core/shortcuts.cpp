/*
 * Keeps key combinations with their commands and finds a command by key and exact modifiers. bind
 * splits a combination through decodeCombination before storing it, commandFor looks up a pressed
 * key, and focusMoveOf tells the kit's own focus commands from the others.
 */
#include "kit/core/shortcuts.h"

#include <algorithm>

#include "kit/kit.h"

namespace kit::core {

Shortcut decodeCombination(std::int32_t combination, int command) {
  Shortcut shortcut;
  shortcut.key = static_cast<std::uint16_t>(combination & KEY_CODE_MASK);
  shortcut.modifiers.shift = (combination & KEY_SHIFT) != 0;
  shortcut.modifiers.control = (combination & KEY_CONTROL) != 0;
  shortcut.modifiers.alt = (combination & KEY_ALT) != 0;
  // Commands are held in 16 bits, 0 to 65535; the kit's 64001 and 64002 fit.
  shortcut.command = static_cast<std::uint16_t>(command);
  return shortcut;
}

bool belongsToWritableEditor(std::uint16_t key, Modifiers held) {
  // Shift+Tab does not match here, so it still reaches the table from a writable editor.
  return key == VK_TAB_KEY && held == Modifiers{};
}

std::optional<FocusMove> focusMoveOf(int command) {
  if (command == FOCUS_NEXT_COMMAND) return FocusMove::Next;
  if (command == FOCUS_PREVIOUS_COMMAND) return FocusMove::Previous;
  return std::nullopt;
}

ShortcutTable::ShortcutTable() {
  // Ordinary entries: a later bind of Tab replaces this command.
  bind(VK_TAB_KEY, FOCUS_NEXT_COMMAND);
  bind(VK_TAB_KEY | KEY_SHIFT, FOCUS_PREVIOUS_COMMAND);
}

void ShortcutTable::bind(std::int32_t combination, int command) {
  const Shortcut wanted = decodeCombination(combination, command);
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Shortcut& entry) {
    return entry.key == wanted.key && entry.modifiers == wanted.modifiers;
  });
  // Overwriting in place keeps one entry per combination, which is why commandFor can stop at its
  // first match.
  if (same != entries_.end())
    same->command = wanted.command;
  else
    entries_.push_back(wanted);
}

std::optional<int> ShortcutTable::commandFor(std::uint16_t key, Modifiers held) const {
  for (const Shortcut& entry : entries_)
    if (entry.key == key && entry.modifiers == held) return entry.command;
  return std::nullopt;
}

}  // namespace kit::core
