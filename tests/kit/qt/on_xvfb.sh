#!/bin/sh
# Runs a test binary on a display of its own, so tests never share one.
exec python3 "$(dirname "$0")/../../../scripts/display/x_display.py" --screen 1600x1200 -- "$@"
