// The object tables both backends keep: which window, menu bar and status
// bar appends go into, and the order everything goes in at release.
#include "kit/core/object_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kit::core {
namespace {

// Filled by Record's destructor in the order records die. It is shared by the whole program, so a
// test clears it just before the release it wants to measure.
std::vector<std::string> released;

// Stands in for all five kinds of object, so one log shows the order across the tables as well as
// within each.
struct Record {
  std::string name;
  ~Record() { released.push_back(name); }
};

using Tables = ObjectTables<Record, Record, Record, Record, Record>;

// The record is built in place and named afterwards, so no temporary copy dies and adds an entry
// of its own to the log.
std::unique_ptr<Record> record(const std::string& name) {
  auto made = std::make_unique<Record>();
  made->name = name;
  return made;
}

// A null pointer, meaning that nothing is current, becomes "none" so that the table of cases can
// hold plain strings.
std::string nameOf(const Record* current) { return current ? current->name : "none"; }

TEST(ObjectTables, ReleaseControlsAndMenusBeforeTheirWindowsAndFontsLast) {
  Tables tables;
  tables.windows.put(0, record("window 0"));
  tables.windows.put(1, record("window 1"));
  tables.fonts.put(0, record("font 0"));
  // The numbers leave gaps, here and among the editors, so release has to cope with empty places
  // between objects.
  tables.fonts.put(2, record("font 2"));
  tables.menuBars.put(0, record("menu bar 0"));
  tables.statusBars.put(0, record("status bar 0"));
  tables.statusBars.put(1, record("status bar 1"));
  tables.editors.put(3, record("editor 3"));
  tables.editors.put(14, record("editor 14"));
  // One of each kind is made current first; otherwise the null checks after the release would pass
  // without showing anything.
  tables.makeWindowCurrent(1);
  tables.makeMenuBarCurrent(0);
  tables.makeStatusBarCurrent(1);

  released.clear();
  tables.releaseWindows();
  // Within a kind the highest number goes first, as with editor 14 before editor 3. No font
  // appears, which shows that releaseWindows leaves the fonts alone.
  EXPECT_EQ(released,
            (std::vector<std::string>{"editor 14", "editor 3", "status bar 1", "status bar 0",
                                      "menu bar 0", "window 1", "window 0"}));
  EXPECT_EQ(tables.currentWindow(), nullptr);
  EXPECT_EQ(tables.currentMenuBar(), nullptr);
  EXPECT_EQ(tables.currentStatusBar(), nullptr);

  released.clear();
  tables.releaseFonts();
  EXPECT_EQ(released, (std::vector<std::string>{"font 2", "font 0"}));
}

// Being current goes with the number, not the object: with 4 current, putting "m4 again" at 4
// makes that the current menu bar. A release ends this, so "s0 again" put at 0 afterwards is not
// current.
TEST(ObjectTables, TheCurrentOneIsTheLastMadeCurrentWhileItsNumberHoldsOne) {
  // Each step: 'p' puts, 'c' makes current, 'r' removes, 'x' releases the
  // windows; of a window (w), menu bar (m) or status bar (s).
  struct Step {
    char what;
    char kind;
    int number;
    std::string name;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::string window, menuBar, statusBar;
  } cases[] = {
      {"none before any is made", {}, "none", "none", "none"},
      {"made but not current", {{'p', 'w', 0, "w0"}}, "none", "none", "none"},
      {"each kind its own",
       {{'p', 'w', 0, "w0"},
        {'c', 'w', 0, ""},
        {'p', 'm', 0, "m0"},
        {'c', 'm', 0, ""},
        {'p', 's', 0, "s0"},
        {'c', 's', 0, ""}},
       "w0",
       "m0",
       "s0"},
      {"the last made current",
       {{'p', 's', 0, "s0"},
        {'c', 's', 0, ""},
        {'p', 's', 1, "s1"},
        {'c', 's', 1, ""},
        {'p', 's', 2, "s2"}},
       "none",
       "none",
       "s1"},
      {"one made again under its number takes its place",
       {{'p', 'm', 4, "m4"}, {'c', 'm', 4, ""}, {'p', 'm', 4, "m4 again"}},
       "none",
       "m4 again",
       "none"},
      {"one that could not be made leaves it",
       {{'p', 'w', 0, "w0"}, {'c', 'w', 0, ""}, {'p', 'w', 1, "w1"}, {'r', 'w', 1, ""}},
       "w0",
       "none",
       "none"},
      {"removed: none",
       {{'p', 'w', 0, "w0"}, {'c', 'w', 0, ""}, {'r', 'w', 0, ""}, {'p', 'w', 1, "w1"}},
       "none",
       "none",
       "none"},
      {"released: none, even once made again",
       {{'p', 's', 0, "s0"}, {'c', 's', 0, ""}, {'x', 'w', 0, ""}, {'p', 's', 0, "s0 again"}},
       "none",
       "none",
       "none"},
  };
  for (const auto& c : cases) {
    Tables tables;
    for (const Step& step : c.steps) {
      // The three tables share one type because every kind is a Record, which lets a single
      // reference stand for whichever the step names.
      auto& table = step.kind == 'w'   ? tables.windows
                    : step.kind == 'm' ? tables.menuBars
                                       : tables.statusBars;
      if (step.what == 'p') table.put(step.number, record(step.name));
      if (step.what == 'r') table.remove(step.number);
      // This empties every kind but the fonts, so the step's kind and number play no part.
      if (step.what == 'x') tables.releaseWindows();
      if (step.what == 'c' && step.kind == 'w') tables.makeWindowCurrent(step.number);
      if (step.what == 'c' && step.kind == 'm') tables.makeMenuBarCurrent(step.number);
      if (step.what == 'c' && step.kind == 's') tables.makeStatusBarCurrent(step.number);
    }
    // All three kinds are checked in each row, so a step that disturbed another kind's current
    // object would show.
    EXPECT_EQ(nameOf(tables.currentWindow()), c.window) << c.what;
    EXPECT_EQ(nameOf(tables.currentMenuBar()), c.menuBar) << c.what;
    EXPECT_EQ(nameOf(tables.currentStatusBar()), c.statusBar) << c.what;
  }
}

}  // namespace
}  // namespace kit::core
