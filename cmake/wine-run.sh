#!/usr/bin/env bash
# Runs a Windows executable under Wine in the build's own 32-bit prefix.
# Used by ctest as the cross-compiling emulator; starts Xvfb when no display
# is set, since the GUI tests need one.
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
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
fi
exec wine "$@"
