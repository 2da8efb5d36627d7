#!/usr/bin/env bash
# Builds the Windows Ruvo (installing what it needs) and starts it under Wine
# on this machine's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all
cmake --preset windows -DRUVO_TESTS=OFF >/dev/null
cmake --build --preset windows --target ruvo
exec cmake/wine-run.sh build/windows/app/ruvo.exe
