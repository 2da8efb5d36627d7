#!/usr/bin/env bash
# End-to-end benchmark: Ruvo on Linux and under Wine beside featherpad,
# l3afpad, mousepad, geany and Wine's notepad, on a private Xvfb display.
# Installs what it lacks (Debian 12, as root or through sudo), builds both
# Ruvo binaries, runs everything and writes the table, the raw figures and
# the chart into build/bench-e2e/.
#
#   bench/e2e/run.sh [--runs N] [--jobs N] [--only ruvo,geany,...] [--phases startup,open,save,typing,turns]
#                    [--files 100MB,...] [--typing 64MB,...] [--repeat N]
#
# --repeat N: Ruvo opens each file N times in one process, each run in a
# process of its own (the peers are left out of the opens).
#
# Environment: RUVO_BIN (a Linux ruvo already built: skips that build),
# RUVO_LINUX_BUILD, RUVO_WINDOWS_BUILD (build folders), RUVO_BENCH_WINEPREFIX
# (where the Wine prefixes live; a temp folder by default).
# Never part of the tests or CI: it takes a quarter of an hour or more.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=build/bench-e2e
mkdir -p "$out"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

scripts/setup.sh all
# A CJK font, so that the line of CJK text is drawn with glyphs rather than
# left blank, and the face Ruvo's text is drawn in where the one it asks for
# is not installed, so that its typing rows are in its own face.
wanted=(featherpad l3afpad mousepad geany gnuplot-nox libx11-dev libxdamage-dev libxtst-dev
        x11-utils xdotool openbox dbus-daemon xvfb fonts-wqy-microhei fonts-comic-neue)
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -z "${RUVO_BIN:-}" ]; then
  linux_build=${RUVO_LINUX_BUILD:-build/bench}
  cmake --preset bench -B "$linux_build" >/dev/null
  cmake --build "$linux_build" --target ruvo
  RUVO_BIN=$linux_build/app/ruvo
fi
windows_build=${RUVO_WINDOWS_BUILD:-build/bench-windows}
cmake --preset windows -B "$windows_build" -DRUVO_TESTS=OFF >/dev/null
cmake --build "$windows_build" --target ruvo

cc -O2 -Wall -o "$out/xprobe" bench/e2e/xprobe.c -lX11 -lXdamage -lXtst

rm -rf "$out/results"
{
  echo "nproc $(nproc)"
  echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "memory: $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo)"
  echo "kernel: $(uname -r)"
  echo "transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null)," \
       "defrag $(cat /sys/kernel/mm/transparent_hugepage/defrag 2>/dev/null)"
  echo "memory at start: $(awk '/^(MemFree|Cached|MemAvailable):/ {printf "%s %.1f GB ", $1, $2 / 1048576}' /proc/meminfo)"
  echo "versions: $(dpkg-query -W -f='${Package} ${Version}, ' featherpad l3afpad mousepad geany wine xvfb openbox)"
} | tee "$out/machine.txt"

wine_args=()
[ -n "${RUVO_BENCH_WINEPREFIX:-}" ] && wine_args=(--wineprefix-base "$RUVO_BENCH_WINEPREFIX")
python3 bench/e2e/bench.py --ruvo "$(realpath "$RUVO_BIN")" \
  --ruvo-exe "$root/$windows_build/app/ruvo.exe" --xprobe "$root/$out/xprobe" \
  --out "$out/results" "${wine_args[@]}" "$@"
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt"
python3 bench/e2e/report.py "$out/results" "$out/table.md" "$out/performance-open.png"
echo "Table: $out/table.md  Chart: $out/performance-open.png"
