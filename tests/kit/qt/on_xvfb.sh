#!/bin/sh
# Runs a test binary on a display of its own, so tests never share one.
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$@"
