// What the open and save dialogs are given, worked out from the program's
// arguments the same way on every platform.
#pragma once

#include <cstddef>
#include <vector>

#include "kit/kit.h"

namespace kit::core {

// The longest path a dialog may return: its buffer holds 260 units with the
// terminating zero.
inline constexpr std::size_t DIALOG_PATH_LIMIT = 259;

struct FileFilter {
  Text description;  // "All files (*.*)"
  Text patterns;     // "*.*", several separated by ';'
};

struct DialogArguments {
  Text title;
  Text filterList;                  // the pattern with each '|' as a zero unit, closed by two zeros
  std::vector<FileFilter> filters;  // the same pairs, up to an empty description
  int filterIndex = 1;              // counted from 1: patternIndex + 1
  Text startFolder;                 // before the default's last backslash, or empty
  Text proposedName;                // after it; empty when the name rule drops it
};

DialogArguments shapeDialogArguments(const Text& title, const Text& defaultFile,
                                     const Text& pattern, int patternIndex);

// True when a proposed name may stand in the dialog's name box: not empty,
// and none of the units below U+0020 or " * / : < > ? \ |.
bool isAcceptableFileName(const Text& name);

// True when a chosen path fits the dialog's buffer; a longer one counts as
// a cancel.
bool fitsDialogBuffer(const Text& path);

}  // namespace kit::core
