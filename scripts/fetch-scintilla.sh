#!/usr/bin/env bash
# Fetches the Scintilla tree that the Linux editor is built from: Debian 12's
# scite source package, through apt-get source with a private deb-src list
# made from the system's own sources (the system's apt configuration and
# lists stay as they are), checked against the pinned SHA-256. Given a
# folder, unpacks Scintilla there as FOLDER/scintilla with our patch series
# (patches/scintilla/series) applied. Safe to run again: the checked archive
# is kept in build/downloads, and a tree patched with the same series is
# left as it is.
#   scripts/fetch-scintilla.sh                    fetch and check only
#   scripts/fetch-scintilla.sh FOLDER             and unpack into FOLDER/scintilla
#   scripts/fetch-scintilla.sh FOLDER upstream    or into FOLDER/scintilla-upstream,
#                                                 with none of our patches
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
downloads="$root/build/downloads"
package=scite
version=5.3.3-1
archive=scite_5.3.3.orig.tar.gz
sha256=79275a4a7e01bf429ff05e0fd699b79dc016d705335b393905b4f2cc43799a64
patches="$root/patches/scintilla"

mkdir -p "$downloads"
exec 9>"$downloads/.lock"
flock 9

checked() {
  [ -f "$downloads/$archive" ] &&
    echo "$sha256  $downloads/$archive" | sha256sum --check --status
}

# The system's deb lines and deb822 stanzas for its own release (not those
# of third-party repositories, which rarely carry sources), as deb-src.
source_list() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  local one_line=() stanzas=()
  [ -f /etc/apt/sources.list ] && one_line+=(/etc/apt/sources.list)
  for file in /etc/apt/sources.list.d/*.list; do [ -f "$file" ] && one_line+=("$file"); done
  for file in /etc/apt/sources.list.d/*.sources; do [ -f "$file" ] && stanzas+=("$file"); done
  if [ "${#one_line[@]}" -gt 0 ]; then
    awk -v release="$codename" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
        if ($(i + 1) ~ ("^" release "([-/].*)?$")) { $1 = "deb-src"; print }
      }' "${one_line[@]}" >"$apt/sources.list"
  fi
  if [ "${#stanzas[@]}" -gt 0 ]; then
    awk -v release="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = 0; suites = ""; enabled = 1; out = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (tolower(line) ~ /^types:/ && line ~ /[: ]deb( |$)/) { types = 1; line = "Types: deb-src" }
          if (tolower(line) ~ /^enabled: *no/) enabled = 0
          if (tolower(line) ~ /^suites:/) {
            n = split(substr(line, 8), names, " ")
            for (k = 1; k <= n; k++)
              if (names[k] ~ ("^" release "([-/].*)?$")) suites = suites " " names[k]
            line = "Suites:" suites
          }
          out = out line "\n"
        }
        if (types && enabled && suites != "") print out
      }' "${stanzas[@]}" >"$apt/sources.list.d/system.sources"
  fi
}

fetch() {
  apt="$downloads/apt"
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  touch "$apt/sources.list"
  source_list
  # Only the lists: the system's hooks that follow an update are not run.
  printf '#clear APT::Update::Post-Invoke-Success;\n#clear APT::Update::Post-Invoke;\n' \
    >"$apt/private.conf"
  local options=(-q -c "$apt/private.conf"
    -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d"
    -o Dir::State::lists="$apt/lists" -o Dir::Cache="$apt/cache")
  echo "Fetching Scintilla from Debian's $package $version source package"
  apt-get "${options[@]}" update
  # apt downloads as its own unprivileged user when run as root.
  mkdir -p "$apt/source"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$apt/source"; fi
  (cd "$apt/source" && apt-get "${options[@]}" source --download-only "$package=$version")
  mv "$apt/source/$archive" "$downloads/$archive"
  rm -rf "$apt"
}

if ! checked; then
  rm -f "$downloads/$archive"
  fetch
  if ! checked; then
    echo "error: $archive does not have the pinned SHA-256 $sha256" >&2
    rm -f "$downloads/$archive"
    exit 1
  fi
fi

[ $# -ge 1 ] || exit 0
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
