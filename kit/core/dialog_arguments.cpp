// The file dialogs' arguments, shaped once for both backends.
#include "kit/core/dialog_arguments.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kit/core/utf16.h"

namespace kit::core {
namespace {

bool isForbiddenInName(char16_t unit) {
  return unit < 0x20 || std::u16string_view{u"\"*/:<>?\\|"}.find(unit) != std::u16string_view::npos;
}

// The pairs of "description|filter|...". The list ends where the system's
// zero-separated form would end it: at an empty description.
std::vector<FileFilter> splitFilters(std::u16string_view pattern) {
  std::vector<FileFilter> filters;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t descriptionEnd = std::min(pattern.find(u'|', at), pattern.size());
    if (descriptionEnd == at) break;
    FileFilter filter;
    filter.description = Text{pattern.substr(at, descriptionEnd - at)};
    at = descriptionEnd + 1;
    if (at < pattern.size()) {
      const std::size_t patternsEnd = std::min(pattern.find(u'|', at), pattern.size());
      filter.patterns = Text{pattern.substr(at, patternsEnd - at)};
      at = patternsEnd + 1;
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

DialogArguments shapeDialogArguments(const Text& title, const Text& defaultFile,
                                     const Text& pattern, int patternIndex) {
  DialogArguments arguments;
  arguments.title = Text{upToFirstZero(title)};

  const std::u16string_view patternText = upToFirstZero(pattern);
  arguments.filterList = Text{patternText};
  for (char16_t& unit : arguments.filterList)
    if (unit == u'|') unit = 0;
  arguments.filterList.append(2, u'\0');
  arguments.filters = splitFilters(patternText);

  // The system counts filters from 1. Unsigned, so the largest index wraps
  // as the system's unsigned field would, without overflowing an int.
  arguments.filterIndex = static_cast<int>(static_cast<unsigned>(patternIndex) + 1u);

  const std::u16string_view file = upToFirstZero(defaultFile);
  const std::size_t lastBackslash = file.rfind(u'\\');
  Text name;
  if (lastBackslash != std::u16string_view::npos && lastBackslash != 0) {
    arguments.startFolder = Text{file.substr(0, lastBackslash)};
    name = Text{file.substr(lastBackslash + 1)};
  } else {
    name = Text{file};
  }
  if (isAcceptableFileName(name)) arguments.proposedName = std::move(name);
  return arguments;
}

bool isAcceptableFileName(const Text& name) {
  if (name.empty()) return false;
  for (char16_t unit : name)
    if (isForbiddenInName(unit)) return false;
  return true;
}

bool fitsDialogBuffer(const Text& path) { return upToFirstZero(path).size() <= DIALOG_PATH_LIMIT; }

}  // namespace kit::core
