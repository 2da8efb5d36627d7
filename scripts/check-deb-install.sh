#!/usr/bin/env bash
# Proves that the Debian package installs, runs and goes away cleanly on a
# fresh Debian 12 system: a minimal root made with debootstrap, the package
# installed there with apt from the file, Ruvo started on a private Xvfb
# display until its window shows, then purged with the dependencies it
# pulled in, and the root's file and package lists compared with those from
# before. Takes minutes and fetches the base system, so the tests leave it
# to be run by hand:
#   scripts/check-deb-install.sh [PACKAGE.deb] [--no-recommends] [--keep]
# Without a package it builds one from the linux preset. apt installs the
# recommended packages too, as it does for users, unless --no-recommends.
# Needs root (sudo is used otherwise) for debootstrap, chroot and mount.
set -euo pipefail
cd "$(dirname "$0")/.."

deb="" keep="" recommends=()
for argument in "$@"; do
  case "$argument" in
    --keep) keep=1 ;;
    --no-recommends) recommends=(--no-install-recommends) ;;
    *) deb="$argument" ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=TMPDIR "$0" "$@"
fi

scripts/setup.sh linux
if ! command -v debootstrap >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

if [ -z "$deb" ]; then
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target package
  deb=$(ls -t build/linux/ruvo_*_"$(dpkg --print-architecture)".deb | head -n1)
fi
deb=$(realpath "$deb")
echo "=== package: $deb"

work=$(mktemp -d "${TMPDIR:-/tmp}/ruvo-chroot-XXXXXX")
root="$work/root"
xvfb="" wm="" program=""
cleanup() {
  for pid in $program $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  for mount in "$root/tmp/.X11-unix" "$root/proc"; do
    if mountpoint -q "$mount" 2>/dev/null; then umount "$mount"; fi
  done
  if [ -z "$keep" ]; then rm -rf "$work"; else echo "kept: $work"; fi
}
trap cleanup EXIT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
apt_in_root() { in_root DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@"; }

# What a user's system holds besides caches, logs and apt's own records.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune \
    -o -print | LC_ALL=C sort >"$work/$1.files"
  in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' | LC_ALL=C sort >"$work/$1.packages"
}

echo "=== a minimal Debian 12 root (debootstrap)"
debootstrap --variant=minbase bookworm "$root" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
apt_in_root update >/dev/null
snapshot before
echo "    $(wc -l <"$work/before.packages") packages"

echo "=== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
apt_in_root install "${recommends[@]}" "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -n 20 "$work/install.log"; exit 1; }
echo "    $(grep -c '^Setting up ' "$work/install.log") packages set up: ruvo and what it brings"
in_root dpkg-query -W -f='    ${Package} ${Version}: ${Status}\n' ruvo
in_root dpkg-query -L ruvo >"$work/ruvo.files"
# The desktop entry is named after the program's AppStream id.
app_id=$(dpkg-deb -c "$deb" | sed -n 's|.*/usr/share/applications/\(.*\)\.desktop$|\1|p')
[ -n "$app_id" ] || { echo "FAIL: the package holds no desktop entry"; exit 1; }
for file in /usr/bin/ruvo "/usr/share/applications/$app_id.desktop" \
  "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/icons/hicolor/48x48/apps/$app_id.png"; do
  [ -e "$root$file" ] || { echo "FAIL: $file is missing"; exit 1; }
done
echo "    the program, its desktop entry, metainfo and icons are in place"

echo "=== ruvo on a private Xvfb display"
displayfd=$(mktemp "$work/display.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
display=":$(head -n1 "$displayfd")"
# The program in the root reaches the display through its socket.
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1
in_root DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp ruvo >"$work/ruvo.log" 2>&1 &
program=$!
window=""
for _ in $(seq 200); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Ruvo - a simple notepad$' 2>/dev/null |
    head -n1) || true
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no Ruvo window"; cat "$work/ruvo.log"; exit 1; }
sleep 1
mkdir -p build
shot="$PWD/build/ruvo-in-debian-12.png"
python3 -c 'import sys; sys.path.insert(0, "scripts/display"); from screen_grab import grab_png; grab_png(sys.argv[1], sys.argv[2])' \
  "$display" "$shot"
echo "    window $window: $(DISPLAY=$display xdotool getwindowname "$window"), screenshot $shot"
DISPLAY=$display wmctrl -i -c "$window"
status=0
wait "$program" || status=$?
program=""
echo "    closed; exit code $status"
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; exit 1; }

echo "=== apt-get purge ruvo, then autoremove --purge"
apt_in_root purge ruvo >"$work/purge.log" 2>&1 || { tail -n 20 "$work/purge.log"; exit 1; }
apt_in_root autoremove --purge >>"$work/purge.log" 2>&1 || { tail -n 20 "$work/purge.log"; exit 1; }
echo "    $(grep -c '^Purging configuration files\|^Removing ' "$work/purge.log") removal steps"
rm -f "$root/tmp/$(basename "$deb")"
snapshot after

left=0
if ! diff -u "$work/before.packages" "$work/after.packages" >"$work/packages.diff"; then
  echo "FAIL: the package list differs from before the install:"; cat "$work/packages.diff"; left=1
fi
while read -r file; do
  if [ -e "$root$file" ] && [ ! -d "$root$file" ]; then echo "FAIL: $file is left"; left=1; fi
done <"$work/ruvo.files"
# NOTE: systemd and D-Bus, which apt brings in as recommendations of the Qt
# libraries' dependencies, add system users and a machine id and make their
# state folders when they are set up; purging them leaves those behind.
service_state='^(/etc/(passwd|group|shadow|gshadow)-|/etc/machine-id|/etc/mtab|/root/\.ssh|/var/lib/private|/var/lib/systemd(/.*)?)$'
comm -13 "$work/before.files" "$work/after.files" >"$work/added.files"
comm -23 "$work/before.files" "$work/after.files" >"$work/lost.files"
if grep -Ev "$service_state" "$work/added.files" >"$work/unexpected.files"; then
  echo "FAIL: paths left that were not there before:"; sed 's/^/    /' "$work/unexpected.files"; left=1
fi
if [ -s "$work/lost.files" ]; then
  echo "FAIL: paths gone that were there before:"; sed 's/^/    /' "$work/lost.files"; left=1
fi
[ "$left" -eq 0 ] || exit 1
echo "    the same $(wc -l <"$work/after.packages") packages as before; none of ruvo's $(wc -l <"$work/ruvo.files") paths left"
if [ -s "$work/added.files" ]; then
  echo "    left by systemd and D-Bus, not by ruvo:" $(cat "$work/added.files")
else
  echo "    the same $(wc -l <"$work/after.files") paths as before"
fi
echo "PASS: installed with apt, showed its window, purged without a trace of its own"
