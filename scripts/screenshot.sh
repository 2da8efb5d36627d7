#!/usr/bin/env bash
# Starts Ruvo on a private Xvfb display, types a few lines and writes a
# picture of its window to docs/screenshot.png.
#   scripts/screenshot.sh [path/to/ruvo]   (default: build/linux/app/ruvo)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/linux/app/ruvo}
if [ ! -x "$exe" ]; then
  # Configures only a fresh tree, so that the build folder stays as the
  # preset (or the last configure by hand) left it.
  [ -f build/linux/CMakeCache.txt ] || cmake --preset linux >/dev/null
  cmake --build --preset linux --target ruvo
  exe=build/linux/app/ruvo
fi
unset DISPLAY WAYLAND_DISPLAY
python3 - "$exe" docs/screenshot.png <<'PY'
import os, shutil, sys, tempfile
sys.path[:0] = ["tests/accept", "scripts/display"]
from linux_driver import LinuxDriver
from screen_grab import grab_png
from x_session import XSession

exe, out = os.path.abspath(sys.argv[1]), sys.argv[2]
session = XSession()
session.start()
folder = tempfile.mkdtemp(prefix="ruvo-shot-")
driver = LinuxDriver(session, exe, folder, folder)
try:
    driver.start()
    driver.click_editor()
    driver.type_text("Shopping list\n\tbread\n\tapples\n\ttea\n")
    # The whole window with the window manager's frame around it.
    x, y, w, h = driver._frame().extents()
    left, right, top, bottom = 0, 0, 0, 0
    extents = session.run(["xprop", "-id", str(driver.window), "_NET_FRAME_EXTENTS"], check=False)
    if "=" in extents:
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    grab_png(session.display, out, (x - left, y - top, w + left + right, h + top + bottom))
    print("wrote", out)
finally:
    driver.stop()
    session.stop()
    shutil.rmtree(folder, ignore_errors=True)
PY
