#!/usr/bin/env bash
# Unpacks the fetched Scintilla source (see scintilla-pin.sh) into a build
# folder, with our patch series (patches/scintilla/series) applied, using
# nothing but what scripts/fetch-scintilla.sh left in build/downloads: no
# network and no root, so that configuring a build needs neither. A tree
# patched with the same series is left as it is.
#   scripts/unpack-scintilla.sh FOLDER            into FOLDER/scintilla
#   scripts/unpack-scintilla.sh FOLDER upstream   into FOLDER/scintilla-upstream,
#                                                 with none of our patches
set -euo pipefail
. "$(dirname "$0")/scintilla-pin.sh"
patches="$root/patches/scintilla"
[ $# -ge 1 ] || {
  echo "usage: $0 FOLDER [upstream]" >&2
  exit 2
}
if ! checked; then
  echo "error: Scintilla's source ($archive) is not in build/downloads, or not the pinned" \
    "one; run scripts/setup.sh linux (or scripts/fetch-scintilla.sh) first" >&2
  exit 1
fi

mkdir -p "$1"
exec 9>"$1/.scintilla-unpack.lock"
flock 9

tree="$1/scintilla"
series=()
if [ "${2:-}" = upstream ]; then
  tree="$1/scintilla-upstream"
else
  while read -r name; do
    [ -n "$name" ] && [ "${name:0:1}" != "#" ] && series+=("$patches/$name")
  done <"$patches/series"
fi
stamp="$( (echo "$sha256"; cat "${series[@]}" /dev/null) | sha256sum | cut -d' ' -f1)"
if [ -f "$tree/.ruvo-patched" ] && [ "$(cat "$tree/.ruvo-patched")" = "$stamp" ]; then
  exit 0
fi
rm -rf "$tree.new"
mkdir -p "$tree.new"
tar -xzf "$downloads/$archive" -C "$tree.new" --strip-components=1 scintilla
for patch_file in "${series[@]}"; do
  patch --directory="$tree.new" --strip=1 --forward --batch --quiet <"$patch_file" || {
    echo "error: $(basename "$patch_file") does not apply to Scintilla $version" >&2
    exit 1
  }
done
echo "$stamp" >"$tree.new/.ruvo-patched"
rm -rf "$tree"
mv "$tree.new" "$tree"
echo "Scintilla unpacked into $tree with ${#series[@]} patches"
