#!/usr/bin/env bash
# Builds the Linux Ruvo (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh linux
cmake --preset linux -DRUVO_TESTS=OFF >/dev/null
cmake --build --preset linux --target ruvo
exec build/linux/app/ruvo
