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
displayfd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$displayfd" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$displayfd")"
rm -f "$displayfd"
openbox >/dev/null 2>&1 &
wm=$!
status=0
wine "$@" || status=$?
kill "$wm" "$xvfb" 2>/dev/null || true
exit "$status"
