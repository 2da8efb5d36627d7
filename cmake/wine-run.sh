#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's own 32-bit prefix.
# Used by ctest as the cross-compiling emulator. Without a display it starts
# a private Xvfb with a window manager, since the GUI tests need one.
set -euo pipefail
export WINEPREFIX="${RUVO_WINEPREFIX:-${TMPDIR:-/tmp}/ruvo-wine-$(id -u)}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompt in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$@"
fi

# NOTE: without a window manager Wine waits about two seconds on every
# top-level window it destroys, so the private display gets one.
exec python3 "$(dirname "$0")/../scripts/display/x_display.py" --window-manager -- wine "$@"
