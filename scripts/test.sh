#!/usr/bin/env bash
# Builds Ruvo for Linux and for Windows (installing what they need) and runs
# every test: natively, on private Xvfb displays, and the Windows build
# under Wine. With --build-only it stops after the builds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=
if [ "${1:-}" = --build-only ]; then build_only=1; fi
scripts/setup.sh all

# Tests start their own X servers; never draw on the caller's desktop.
unset DISPLAY WAYLAND_DISPLAY

status=0
for preset in linux windows; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  [ -z "$build_only" ] || continue
  echo "=== $preset: tests"
  # The Windows tests share one Wine prefix and run one at a time; the
  # Linux ones each start their own X server, a few at a time.
  cores=$(nproc)
  jobs=$([ "$preset" = linux ] && echo $((cores < 4 ? cores : 4)) || echo 1)
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit "$status"
