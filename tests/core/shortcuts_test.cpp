// A window's shortcut table: the two built-in entries, rebinding in place,
// and matching with exactly the entry's modifiers; and what the kit does
// with keys around it: Tab in a writable editor, its own focus commands.
#include "kit/core/shortcuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"

namespace kit::core {
namespace {

// Follows a key combination from its packed number to its effect. decodeCombination splits the
// number, bind stores the result in a ShortcutTable, commandFor looks up a key with the modifiers
// held, and focusMoveOf turns a command into a focus move or nothing. In the packed form the low
// 16 bits are the key, and 0x10000, 0x20000 and 0x40000 stand for shift, control and alt. Each
// table test builds its own table, so no binding carries over to another test.
constexpr std::int32_t CTRL_C = 0x20043;
constexpr std::int32_t CTRL_V = 0x20056;
constexpr int CMD_COPY_ALL = 5;
constexpr int CMD_PASTE = 6;

// The members are shift, control and alt in that order; swapping two of them would silently change
// what every row below expects.
constexpr Modifiers NONE{};
constexpr Modifiers SHIFT{true, false, false};
constexpr Modifiers CTRL{false, true, false};
constexpr Modifiers CTRL_SHIFT{true, true, false};
constexpr Modifiers CTRL_ALT{false, true, true};

// 0x60056 is 0x40000 + 0x20000 + 0x56, so key 0x56 with alt and control. 0x7FFFF sets every bit in
// use, which shows that the key keeps all 16 bits and none of them leaks into the modifiers.
TEST(DecodeCombination, SplitsKeyAndModifierBits) {
  struct Case {
    std::int32_t combination;
    std::uint16_t key;
    Modifiers modifiers;
  };
  const std::vector<Case> cases = {
      {0x09, 0x09, NONE},
      {0x10009, 0x09, SHIFT},
      {CTRL_C, 0x43, CTRL},
      {0x30043, 0x43, CTRL_SHIFT},
      {0x60056, 0x56, CTRL_ALT},
      {0x7FFFF, 0xFFFF, {true, true, true}},
      {0x40000 | 0x73, 0x73, {false, false, true}},
  };
  for (const auto& c : cases) {
    // The command 7 is arbitrary; it only has to come through unchanged.
    const Shortcut s = decodeCombination(c.combination, 7);
    EXPECT_EQ(s.key, c.key) << std::hex << c.combination;
    EXPECT_EQ(s.modifiers, c.modifiers) << std::hex << c.combination;
    EXPECT_EQ(s.command, 7);
  }
}

TEST(ShortcutTable, StartsWithTheFocusKeys) {
  const ShortcutTable table;
  // Asserted rather than expected, since the lines below index both entries.
  ASSERT_EQ(table.entries().size(), 2u);
  EXPECT_EQ(table.entries()[0].key, VK_TAB_KEY);
  EXPECT_EQ(table.entries()[0].modifiers, NONE);
  EXPECT_EQ(table.entries()[0].command, FOCUS_NEXT_COMMAND);
  EXPECT_EQ(table.entries()[1].key, VK_TAB_KEY);
  EXPECT_EQ(table.entries()[1].modifiers, SHIFT);
  EXPECT_EQ(table.entries()[1].command, FOCUS_PREVIOUS_COMMAND);
  EXPECT_EQ(table.commandFor(0x43, CTRL), std::nullopt);
  EXPECT_EQ(table.commandFor(0x56, CTRL), std::nullopt);
}

TEST(ShortcutTable, RebindingKeepsOneEntryPerCombination) {
  ShortcutTable table;
  // Ten binds of one combination add a single entry to the two built-in ones, hence 3.
  for (int run = 0; run < 10; ++run) table.bind(CTRL_C, CMD_COPY_ALL);
  EXPECT_EQ(table.entries().size(), 3u);
  table.bind(CTRL_V, CMD_PASTE);
  EXPECT_EQ(table.entries().size(), 4u);

  // Replaced in place: the order of the entries stays.
  table.bind(CTRL_C, 99);
  ASSERT_EQ(table.entries().size(), 4u);
  EXPECT_EQ(table.entries()[2].key, 0x43);
  EXPECT_EQ(table.entries()[2].command, 99);
  EXPECT_EQ(table.entries()[3].command, CMD_PASTE);

  // A bare key code has no modifier bits, so this names plain Tab and takes over the built-in
  // entry. The count stays at 4 and Shift+Tab keeps its own command.
  table.bind(VK_TAB_KEY, 8);
  EXPECT_EQ(table.entries().size(), 4u);
  EXPECT_EQ(table.commandFor(VK_TAB_KEY, NONE), 8);
  EXPECT_EQ(table.commandFor(VK_TAB_KEY, SHIFT), FOCUS_PREVIOUS_COMMAND);
}

TEST(ShortcutTable, MatchesExactModifiersOnly) {
  ShortcutTable table;
  table.bind(CTRL_C, CMD_COPY_ALL);
  EXPECT_EQ(table.commandFor(0x43, CTRL), CMD_COPY_ALL);
  // One modifier more than the entry has is as much a mismatch as one less.
  EXPECT_EQ(table.commandFor(0x43, CTRL_SHIFT), std::nullopt);
  EXPECT_EQ(table.commandFor(0x43, CTRL_ALT), std::nullopt);
  EXPECT_EQ(table.commandFor(0x43, NONE), std::nullopt);
  EXPECT_EQ(table.commandFor(0x56, CTRL), std::nullopt);
  EXPECT_EQ(table.commandFor(VK_TAB_KEY, NONE), FOCUS_NEXT_COMMAND);
  EXPECT_EQ(table.commandFor(VK_TAB_KEY, CTRL), std::nullopt);

  // Same key, other modifiers: a separate entry.
  table.bind(0x30043, 42);
  // Two built-in entries, Ctrl+C and now Ctrl+Shift+C.
  EXPECT_EQ(table.entries().size(), 4u);
  EXPECT_EQ(table.commandFor(0x43, CTRL_SHIFT), 42);
  EXPECT_EQ(table.commandFor(0x43, CTRL), CMD_COPY_ALL);
}

TEST(KeyHandling, TabAloneBelongsToAWritableEditor) {
  const struct {
    std::uint16_t key;
    Modifiers held;
    bool editors;
  } cases[] = {
      {VK_TAB_KEY, NONE, true},
      {VK_TAB_KEY, SHIFT, false},  // moves the focus back, from the editor too
      {VK_TAB_KEY, CTRL, false},
      {VK_TAB_KEY, {false, false, true}, false},
      {VK_TAB_KEY, CTRL_SHIFT, false},
      {0x43, NONE, false},
      {0x43, CTRL, false},
      {0x0D, NONE, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(belongsToWritableEditor(c.key, c.held), c.editors)
        << std::hex << c.key << " shift " << c.held.shift << " control " << c.held.control
        << " alt " << c.held.alt;
}

TEST(KeyHandling, OnlyTheKitsFocusCommandsMoveTheFocus) {
  const struct {
    int command;
    // Empty for a command that leaves the focus where it is.
    std::optional<FocusMove> move;
  } cases[] = {
      {FOCUS_NEXT_COMMAND, FocusMove::Next},
      {FOCUS_PREVIOUS_COMMAND, FocusMove::Previous},
      {CMD_COPY_ALL, std::nullopt},
      {0, std::nullopt},
      {FOCUS_PREVIOUS_COMMAND + 1, std::nullopt},
  };
  // The rows include 0 and the number just past FOCUS_PREVIOUS_COMMAND, so a test by range instead
  // of by exact command would show.
  for (const auto& c : cases) EXPECT_EQ(focusMoveOf(c.command), c.move) << c.command;

  // What the table gives for Tab and Shift+Tab is what moves the focus.
  const ShortcutTable table;
  // Dereferencing relies on a fresh table holding both Tab entries, as StartsWithTheFocusKeys
  // checks.
  EXPECT_EQ(focusMoveOf(*table.commandFor(VK_TAB_KEY, NONE)), FocusMove::Next);
  EXPECT_EQ(focusMoveOf(*table.commandFor(VK_TAB_KEY, SHIFT)), FocusMove::Previous);
}

}  // namespace
}  // namespace kit::core
