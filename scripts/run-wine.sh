#!/usr/bin/env bash
# Builds the Windows Ruvo (installing what it needs) and starts it under Wine
# on this machine's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all
# Configures only a fresh tree, so that the build folder stays as the
# preset (or the last configure by hand) left it.
[ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null
cmake --build --preset windows --target ruvo
exec cmake/wine-run.sh build/windows/app/ruvo.exe
