#!/usr/bin/env bash
# Builds the Linux Ruvo (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh linux
# Configures only a fresh tree, so that the build folder stays as the
# preset (or the last configure by hand) left it.
[ -f build/linux/CMakeCache.txt ] || cmake --preset linux >/dev/null
cmake --build --preset linux --target ruvo
exec build/linux/app/ruvo
