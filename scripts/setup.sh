#!/usr/bin/env bash
# Installs what building and testing Ruvo needs on Debian 12, and nothing
# that is already there, then fetches and checks the Scintilla source that
# the Linux editor is built from. Safe to run again.
#   scripts/setup.sh linux   what the Linux build and its tests need
#   scripts/setup.sh all     that, plus the Windows cross build and Wine
set -euo pipefail
what="${1:-all}"

linux_packages=(
  cmake ninja-build g++ clang-format python3 flake8
  qt6-base-dev qt6-5compat-dev libx11-dev libxcb1-dev patch
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth xdotool xclip x11-xkb-utils x11-utils openbox fluxbox wmctrl faketime fonts-dejavu-core fonts-comic-neue
  weston qt6-wayland wl-clipboard
  desktop-file-utils appstream dbus-daemon at-spi2-core systemd
  dpkg-dev file lintian devscripts qt6-gtk-platformtheme qt6-translations-l10n locales
)
windows_packages=(g++-mingw-w64-i686 wine wine32:i386 nsis)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

wanted=("${linux_packages[@]}")
if [ "$what" = all ]; then
  wanted+=("${windows_packages[@]}")
  # 32-bit Wine needs the i386 architecture before apt can see wine32.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    needs_update=1
  fi
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ -n "${needs_update:-}" ]; then
  as_root apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

"$(dirname "$0")/fetch-scintilla.sh"
