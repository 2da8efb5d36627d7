// bindShortcut: the core's table first, then the accelerator table built
// from the whole list.
#include "kit/core/shortcuts.h"
#include "kit/win32/win32_kit.h"

namespace kit::win32 {

// A system accelerator table cannot be changed in place, so each binding builds a new one from all
// entries.
void rebuildAccelerators(WindowRecord& window) {
  std::vector<ACCEL> table;
  for (const core::Shortcut& entry : window.shortcuts.entries()) {
    ACCEL accelerator{};
    // The modifier flags count only together with FVIRTKEY: Control with C becomes FVIRTKEY |
    // FCONTROL and key 0x43.
    accelerator.fVirt = FVIRTKEY;
    if (entry.modifiers.shift) accelerator.fVirt |= FSHIFT;
    if (entry.modifiers.control) accelerator.fVirt |= FCONTROL;
    if (entry.modifiers.alt) accelerator.fVirt |= FALT;
    accelerator.key = entry.key;
    accelerator.cmd = entry.command;
    table.push_back(accelerator);
  }
  // An empty list leaves a null handle, since CreateAcceleratorTableW needs at least one entry.
  // The new table exists before reset destroys the old.
  window.accelerators.reset(
      table.empty() ? nullptr
                    : CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
}

}  // namespace kit::win32

namespace kit {

using namespace win32;

int bindShortcut(int window, std::int32_t combination, int command) {
  WindowRecord* found = state().windows.find(window);
  if (!found) return 0;
  found->shortcuts.bind(combination, command);
  rebuildAccelerators(*found);
  return found->accelerators ? 1 : 0;
}

}  // namespace kit
