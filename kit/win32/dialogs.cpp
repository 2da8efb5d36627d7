// askOpenPath and askSavePath: the common file dialogs, given what the core
// shapes from the program's arguments.
#include <algorithm>
#include <array>

#include "kit/core/dialog_arguments.h"
#include "kit/win32/win32_kit.h"
// After windows.h, which it needs.
#include <commdlg.h>

namespace kit::win32 {
namespace {

// Both public calls run through askPath and differ only in which system dialog it shows. The
// shaped arguments fill an OPENFILENAMEW, and one buffer carries the proposed name in and the
// chosen path out. An empty result means that no path was obtained.
enum class DialogKind { Open, Save };

Text askPath(DialogKind kind, const Text& title, const Text& defaultFile, const Text& pattern,
             int patternIndex) {
  const core::DialogArguments arguments =
      core::shapeDialogArguments(title, defaultFile, pattern, patternIndex);
  // Zero-filled and one unit longer than the limit, so a proposed name cut to DIALOG_PATH_LIMIT
  // units still ends in a zero.
  std::array<wchar_t, core::DIALOG_PATH_LIMIT + 1> path{};
  const std::size_t proposed = std::min(arguments.proposedName.size(), core::DIALOG_PATH_LIMIT);
  std::copy_n(arguments.proposedName.begin(), proposed, path.begin());

  ModalScope modal;
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = modal.owner();
  dialog.lpstrFilter = arguments.filterList.empty() ? nullptr : wide(arguments.filterList);
  dialog.nFilterIndex = static_cast<DWORD>(arguments.filterIndex);
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = arguments.startFolder.empty() ? nullptr : wide(arguments.startFolder);
  dialog.lpstrTitle = wide(arguments.title);
  // Only the folder has to exist: with neither OFN_FILEMUSTEXIST nor OFN_OVERWRITEPROMPT set, Open
  // can return a missing file and Save an existing one without asking.
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  const BOOL chosen =
      kind == DialogKind::Open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
  // Zero covers a cancelled dialog as well as a failed one; callers get the same empty text for
  // both.
  if (!chosen) return {};
  Text result = fromWide(path.data(),
                         Text::traits_type::length(reinterpret_cast<const char16_t*>(path.data())));
  return core::fitsDialogBuffer(result) ? result : Text{};
}

}  // namespace
}  // namespace kit::win32

namespace kit {

using namespace win32;

Text askOpenPath(const Text& title, const Text& defaultFile, const Text& pattern,
                 int patternIndex) {
  return askPath(DialogKind::Open, title, defaultFile, pattern, patternIndex);
}

Text askSavePath(const Text& title, const Text& defaultFile, const Text& pattern,
                 int patternIndex) {
  return askPath(DialogKind::Save, title, defaultFile, pattern, patternIndex);
}

}  // namespace kit
